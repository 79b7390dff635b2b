#pragma once
// What the main-window tests share: a temporary folder for the three files, recording message and sound
// services, a closed link, and the window opened over them.
#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "QtWaitUntil.h"
#include "RecordingMessageService.h"
#include "RecordingSoundPlayer.h"
#include "TempFolder.h"
#include "ToolProcess.h"
#include "app/MainWindow.h"
#include "link/ServerLink.h"

namespace qarnis::testing {

class MainWindowHarness {
 protected:
  MainWindowHarness() {
    environment = settings::ClientEnvironment::InFolder(folder.Path());
    // Nobody listens on this port, so the start-up connection fails unless a test names a server's port.
    environment.tipsPort = static_cast<std::uint16_t>(FreePort());
  }

  // The harness's environment and recorders, without the live feed.
  app::WindowServices Services() {
    app::WindowServices services;
    services.environment = environment;
    services.messages = &messages;
    services.sound = &sound;
    services.link = &link;
    services.startLiveFeed = false;
    return services;
  }

  app::MainWindow& Open(app::WindowServices services) {
    window.reset();
    window = std::make_unique<app::MainWindow>(std::move(services));
    return *window;
  }
  app::MainWindow& Open() { return Open(Services()); }

  template <class W>
  W* Find(const char* name) {
    W* w = window->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  TempFolder folder;
  settings::ClientEnvironment environment;
  RecordingMessageService messages;
  RecordingSoundPlayer sound;
  link::ServerLink link;
  std::unique_ptr<app::MainWindow> window;  // closed before the link and the recorders it uses
};

}  // namespace qarnis::testing

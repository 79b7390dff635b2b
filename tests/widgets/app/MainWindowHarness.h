#pragma once
// What the main-window tests share: a temporary folder for the three files, recording message and sound
// services, a closed link, and the window opened over them.
#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <chrono>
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
#include "settings/SettingsKeys.h"

namespace qarnis::testing {

// Reconnection delays of a tenth of a second, so tests of a lost link take seconds.
inline app::ConnectionTiming FastReconnection() {
  app::ConnectionTiming timing;
  timing.schedule.first = std::chrono::milliseconds(100);
  timing.schedule.cap = std::chrono::milliseconds(400);
  timing.resumeCheck = std::chrono::milliseconds(50);
  return timing;
}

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

  // The window once its start-up connection has ended, as the tests of what follows it need.
  app::MainWindow& Open(app::WindowServices services) {
    OpenAtOnce(std::move(services));
    EXPECT_TRUE(QtWaitUntil([&] { return window->Connection().State() != app::ConnectionState::Connecting; },
                            "the start-up connection to end"));
    return *window;
  }
  // The window as the constructor leaves it, the start-up connection perhaps still running.
  app::MainWindow& OpenAtOnce(app::WindowServices services) {
    window.reset();
    window = std::make_unique<app::MainWindow>(std::move(services));
    return *window;
  }
  app::MainWindow& Open() { return Open(Services()); }

  // For the tests of the described lost link: no automatic reconnection. The settings file then exists, so
  // the first-start defaults are not written.
  void AutoReconnectOff() {
    settings::SettingsStore(environment.settingsFile).WriteKey(settings::key::kAutoReconnect, settings::kOff);
  }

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

#include <unistd.h>

#include <QApplication>

#include "app/AppIdentity.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/StartUpFolders.h"
#include "desktop/DesktopServices.h"
#include "link/ServerLink.h"
#include "live/LiveFeedThread.h"
#include "ui/MessageService.h"
#include "ui/QtTranslations.h"

int main(int argc, char** argv) {
  if (const auto status = qarnis::app::RunCommandLine(argc, argv)) return *status;
  QApplication app(argc, argv);
  qarnis::app::ApplyAppIdentity(app);
  qarnis::ui::LoadQtTranslations(app);
  // One client per user: a second start brings the first one forward and ends here, having touched nothing.
  int otherClient = 0;
  const auto instance = qarnis::app::ClaimSingleInstance(otherClient);
  if (!instance) return otherClient;
  // Program-wide objects, the link first and closed; they outlive the window and go at the end.
  qarnis::link::ServerLink link;
  qarnis::live::LiveFeedThread liveFeed;
  qarnis::ui::QtMessageService messages;

  auto environment = qarnis::app::PrepareEnvironment(messages, ::geteuid());
  if (!environment) return 1;
  qarnis::app::WindowServices services;
  services.environment = *environment;
  services.messages = &messages;
  services.liveFeed = &liveFeed;
  services.link = &link;
  int status = 0;
  {
    qarnis::app::MainWindow window(services);
    instance->RaiseOnRequest(&window);
    qarnis::desktop::DesktopServices desktop(window);
    window.show();
    status = app.exec();
  }
  link.Close();
  liveFeed.Stop();
  return status;
}

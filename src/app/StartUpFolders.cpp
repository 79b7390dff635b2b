/*
 * Builds the default client environment for `owner`; if that fails, it shows the refusal message
 * with no parent window and returns nothing, otherwise it applies the host overrides to it.
 */
#include "app/StartUpFolders.h"

#include "ui/MessageService.h"

namespace qarnis::app {

const QString kUnsafeFolderMessage =
    QStringLiteral("设置或数据文件夹属于其他用户或任何人都可写入，为保护您的帐号，程序将退出。");

std::optional<settings::ClientEnvironment> PrepareEnvironment(ui::MessageService& messages, unsigned owner) {
  auto environment = settings::ClientEnvironment::Defaults(owner);
  if (!environment) {
    messages.Show(nullptr, kUnsafeFolderMessage);
    return std::nullopt;
  }
  environment->ApplyHostOverrides();
  return environment;
}

}  // namespace qarnis::app

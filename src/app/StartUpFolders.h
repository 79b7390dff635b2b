#pragma once
// The folders the client keeps its files in, checked before anything is written there.
#include <QString>
#include <optional>

#include "settings/ClientEnvironment.h"

namespace qarnis::ui {
class MessageService;
}

namespace qarnis::app {

// Shown when the settings or data folder belongs to another user or anyone may write to it.
extern const QString kUnsafeFolderMessage;

// The environment in the user's folders; nothing after the message above when a folder is refused, and
// the program then ends without having written anything. `owner` is the user the client runs as.
std::optional<settings::ClientEnvironment> PrepareEnvironment(ui::MessageService& messages, unsigned owner);

}  // namespace qarnis::app

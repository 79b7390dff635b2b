#pragma once
// The options that answer on the terminal and open no window: --track-record (with --csv FILE), --help and
// --version. They are read before any QApplication exists, so they work without a display.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "settings/ClientEnvironment.h"

namespace qarnis::app {

// The exit status when the arguments hold one of these options; nothing when they hold none, and the
// client starts as usual (Qt's own options pass through to it).
std::optional<int> RunCommandLine(int argc, char** argv);

// The same for given arguments (without the program's name), the user's folders and their owner, and
// the two streams.
std::optional<int> RunCommandLine(const std::vector<std::string>& args,
                                  const settings::ClientFolders& folders, unsigned owner, std::FILE* out,
                                  std::FILE* err);

}  // namespace qarnis::app

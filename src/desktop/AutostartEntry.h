#pragma once
// The user's XDG autostart entry for the client: while the file is there, the session starts the client.
#include <string>

namespace qarnis::desktop {

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
std::string AutostartFolder();

// One argument of a desktop entry's Exec line, quoted and escaped where the entry's rules ask for it.
std::string ExecArgument(const std::string& argument);

// The whole entry that starts `program` (a command name on PATH or an absolute path).
std::string AutostartEntryText(const std::string& program);

class AutostartEntry {
 public:
  AutostartEntry(std::string path, std::string program);
  // <AutostartFolder()>/<appId>.desktop
  static AutostartEntry ForUser(const std::string& appId, const std::string& program);

  const std::string& Path() const { return path_; }
  // The entry is there and not hidden (a desktop's settings hide an entry with "Hidden=true").
  bool Enabled() const;
  // Writes the entry, replacing whatever was there in one step; false when it could not be written (the old
  // file is then left as it was).
  bool Enable() const;
  // Removes the entry; true once it is gone, also when it was never there.
  bool Disable() const;

 private:
  std::string path_;
  std::string program_;
};

}  // namespace qarnis::desktop

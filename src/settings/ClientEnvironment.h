#pragma once
// The one place that says where the client's files live and which hosts it talks to. The program takes the
// defaults; tests build their own environment pointing at a temporary folder and at loopback.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qarnis::settings {

// The client's own folders: config for the settings file, data for the two text files, each "qarnis" in
// the user's XDG folder. Without HOME the home folder comes from the password database.
struct ClientFolders {
  std::string config;
  std::string data;
};
ClientFolders UserFolders();
// The user's XDG config folder itself ($XDG_CONFIG_HOME when absolute, else ~/.config).
std::string ConfigHome();

enum class FolderTrust {
  Usable,          // ours, or not there yet
  OwnedByAnother,  // its owner could plant or read the client's files
  WritableByAll,
};
// Looks at an existing folder (through a symbolic link); `owner` is the user the client runs as.
FolderTrust CheckFolder(const std::string& path, unsigned owner);

inline constexpr std::uint16_t kTipsPort = 19828;
inline constexpr std::uint16_t kDemoFeedPort = 19829;

struct ClientEnvironment {
  std::string settingsFile;  // Winsetb.ini
  std::string historyFile;   // LTLiShiJiLu.txt
  std::string noticesFile;   // LTLiShiGongGao.txt
  std::string followedFile;  // LTGuanZhu.txt: the live matches the user follows
  std::array<std::string, 3> serverHosts;
  std::uint16_t tipsPort = kTipsPort;
  std::string liveHost;  // host or host:port of the live-score feeds

  // The files in the user's folders (UserFolders), created with owner-only permissions, and the built-in
  // hosts; stray temporary files of an interrupted rewrite are removed from both folders. Nothing when a
  // folder is not to be trusted: nothing is then created, removed or written, and `refused` names it.
  static std::optional<ClientEnvironment> Defaults(unsigned owner, std::string* refused = nullptr);
  // The same for given folders.
  static std::optional<ClientEnvironment> ForFolders(const ClientFolders& folders, unsigned owner,
                                                     std::string* refused = nullptr);
  // The paths of the files in `folders` and the built-in hosts; nothing is checked, created or removed,
  // for a reader that must leave the user's folders as they are.
  static ClientEnvironment PathsIn(const ClientFolders& folders);
  // All three files in one folder (created when missing); hosts as in Defaults.
  static ClientEnvironment InFolder(const std::string& folder);

  // The optional host keys of the settings file (key::kServerHosts, key::kLiveHost) replace the built-in
  // hosts when present and non-empty. The client never writes them.
  void ApplyHostOverrides();
};

}  // namespace qarnis::settings

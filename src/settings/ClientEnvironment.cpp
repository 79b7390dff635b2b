/*
 * Works out where the client's settings and text files live and which hosts it starts with. Folder
 * paths come from the XDG variables or the home folder. ForFolders checks both folders, creates
 * them, checks them again and clears leftover temporaries, then PathsIn joins the file names and
 * sets the built-in hosts. ApplyHostOverrides is a later step that reads the settings file those
 * paths name, so it needs the paths filled in first.
 */
#include "settings/ClientEnvironment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "settings/FileIo.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace qarnis::settings {
namespace {

constexpr const char* kSettingsName = "Winsetb.ini";
constexpr const char* kHistoryName = "LTLiShiJiLu.txt";
constexpr const char* kNoticesName = "LTLiShiGongGao.txt";
constexpr const char* kFollowedName = "LTGuanZhu.txt";

// HOME wins when set and non-empty. Otherwise the password entry of the real user id is used, but
// only if its home folder is an absolute path. The 16384-byte buffer holds the strings getpwuid_r
// writes for entry.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  return "/tmp";  // no home at all: the folder checks still keep out another user's folder
}

// Only an absolute value counts; an empty or relative one falls back. For example, XDG_DATA_HOME
// unset with HOME=/home/u gives /home/u/.local/share.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return HomeFolder() + "/" + fallbackUnderHome;
}

// Returns true, with the folder named in refused, only when the folder exists and fails the check.
// A missing folder passes, so the first pass of ForFolders never stops on a folder it is about to
// create.
bool Refuse(const std::string& folder, unsigned owner, std::string* refused) {
  if (CheckFolder(folder, owner) == FolderTrust::Usable) return false;
  if (refused != nullptr) *refused = folder;
  return true;
}

void SetBuiltInHosts(ClientEnvironment& env) {
  // The demo tips server runs on this machine; the other two are spares the user may point elsewhere.
  env.serverHosts = {"127.0.0.1", "localhost", "127.0.0.2"};
  env.liveHost = "127.0.0.1:" + std::to_string(kDemoFeedPort);
}

}  // namespace

ClientFolders UserFolders() {
  return {ConfigHome() + "/qarnis", XdgFolder("XDG_DATA_HOME", ".local/share") + "/qarnis"};
}

std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

FolderTrust CheckFolder(const std::string& path, unsigned owner) {
  struct stat st {};
  // A failed stat, a missing folder among its causes, counts as usable. ForFolders looks again
  // after EnsureFolder.
  if (::stat(path.c_str(), &st) != 0) return FolderTrust::Usable;
  if (st.st_uid != owner) return FolderTrust::OwnedByAnother;
  if ((st.st_mode & S_IWOTH) != 0) return FolderTrust::WritableByAll;
  return FolderTrust::Usable;
}

std::optional<ClientEnvironment> ClientEnvironment::Defaults(unsigned owner, std::string* refused) {
  return ForFolders(UserFolders(), owner, refused);
}

std::optional<ClientEnvironment> ClientEnvironment::ForFolders(const ClientFolders& folders, unsigned owner,
                                                               std::string* refused) {
  // Both are looked at before anything is created, and again once created (another user may be quicker).
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass judges whatever EnsureFolder left, whoever created it.
    if (Refuse(folders.config, owner, refused) || Refuse(folders.data, owner, refused)) return std::nullopt;
    if (pass == 0) {
      EnsureFolder(folders.config);
      EnsureFolder(folders.data);
    }
  }
  // Runs only after both folders passed. RemoveStrayTemporaries itself also skips files of other
  // owners.
  RemoveStrayTemporaries(folders.config, owner);
  RemoveStrayTemporaries(folders.data, owner);
  return PathsIn(folders);
}

ClientEnvironment ClientEnvironment::PathsIn(const ClientFolders& folders) {
  ClientEnvironment env;
  env.settingsFile = folders.config + "/" + kSettingsName;
  env.historyFile = folders.data + "/" + kHistoryName;
  env.noticesFile = folders.data + "/" + kNoticesName;
  env.followedFile = folders.data + "/" + kFollowedName;
  SetBuiltInHosts(env);
  return env;
}

// Unlike ForFolders, this does not check the folder or clear it of temporaries, and a failure to
// create it is not reported.
ClientEnvironment ClientEnvironment::InFolder(const std::string& folder) {
  ClientEnvironment env;
  EnsureFolder(folder);
  env.settingsFile = folder + "/" + kSettingsName;
  env.historyFile = folder + "/" + kHistoryName;
  env.noticesFile = folder + "/" + kNoticesName;
  env.followedFile = folder + "/" + kFollowedName;
  SetBuiltInHosts(env);
  return env;
}

void ClientEnvironment::ApplyHostOverrides() {
  SettingsStore store(settingsFile);
  // Ties the number of host keys to the three host slots at compile time, so the loop cannot index
  // past either.
  static_assert(key::kServerHosts.size() == std::tuple_size_v<decltype(serverHosts)>);
  for (std::size_t i = 0; i < serverHosts.size(); ++i) {
    std::string host = store.ReadKey(key::kServerHosts[i]);
    if (!host.empty()) serverHosts[i] = host;
  }
  std::string live = store.ReadKey(key::kLiveHost);
  if (!live.empty()) liveHost = live;
}

}  // namespace qarnis::settings

// Where the client's folders are, which of them it trusts, and the leftovers of an interrupted rewrite.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "TempFolder.h"
#include "settings/ClientEnvironment.h"
#include "settings/FileIo.h"

namespace qarnis::settings {
namespace {

using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;
using qarnis::testing::WriteFile;

// Sets or clears the variables the folders come from, and puts them back afterwards.
class EnvironmentGuard {
 public:
  // Saves each of the three variables before the test changes anything. It keeps nullopt for an
  // unset variable, so the destructor can tell one that was unset from one that was set to an
  // empty string.
  EnvironmentGuard() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_[Index(name)] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  // Restores each variable in kNames order. A saved value is written back with overwrite on, and a
  // variable that was unset at construction is removed again, even if the test set it.
  ~EnvironmentGuard() {
    for (const char* name : kNames) {
      const auto& value = saved_[Index(name)];
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }
  // Set and Clear change the live process environment at once. Only the names in kNames are put
  // back by the destructor.
  void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
  void Clear(const char* name) { ::unsetenv(name); }

 private:
  // The variables that are saved and restored; saved_ has one slot for each entry, in this order.
  static constexpr const char* kNames[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  // Finds a name's slot in saved_ by comparing strings one after another. A name not in kNames
  // falls to slot 0, but the class only passes names taken from kNames.
  static std::size_t Index(const char* name) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::string(kNames[i]) == name) return i;
    return 0;
  }
  std::optional<std::string> saved_[3];
};

// Lists a folder's entries, without "." and "..", as a sorted set so a test can compare contents
// with one equality. A folder that cannot be opened gives an empty set, just like an empty folder.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

// All three variables are cleared, so the folders can only come from the password database entry
// for the real user id. The guard restores the variables when the test ends.
TEST(ClientFolders, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
  EnvironmentGuard env;
  env.Clear("HOME");
  env.Clear("XDG_CONFIG_HOME");
  env.Clear("XDG_DATA_HOME");
  const passwd* entry = ::getpwuid(::getuid());
  // Skipped rather than failed when getpwuid finds no entry, because the expected home is then
  // unknown.
  if (entry == nullptr) GTEST_SKIP() << "this user has no entry in the password database";
  const std::string home = entry->pw_dir;
  const ClientFolders folders = UserFolders();
  EXPECT_EQ(folders.config, home + "/.config/qarnis");
  EXPECT_EQ(folders.data, home + "/.local/share/qarnis");
  // HOME, when set, still decides.
  env.Set("HOME", "/home/somebody");
  EXPECT_EQ(UserFolders().config, "/home/somebody/.config/qarnis");
}

// One parameter set: the mode given to the data folder, whether ForFolders is told to expect
// another owner, and whether the folder must be accepted.
struct TrustCase {
  const char* name;
  mode_t mode;        // of the data folder, set after it was made
  bool anotherOwner;  // the folder's owner is not the user the client runs as
  bool accepted;
};

class FolderTrustCases : public ::testing::TestWithParam<TrustCase> {};

TEST_P(FolderTrustCases, AnUntrustedFolderIsRefusedAndLeftUntouched) {
  const TrustCase& c = GetParam();
  TempFolder root;
  const ClientFolders folders{root.File("config/qarnis"), root.File("data/qarnis")};
  ASSERT_TRUE(EnsureFolder(folders.data));
  ASSERT_EQ(::chmod(folders.data.c_str(), c.mode), 0);
  // A leftover named like an interrupted rewrite's temporary file, placed before the check. An
  // accepted folder must lose it, and a refused one must keep it with its content.
  const std::string stray = folders.data + "/.qarnis-Ab12Cd";
  WriteFile(stray, "half");
  // Passing the effective uid plus one makes the real owner differ from the expected one without
  // any right to chown, so the OwnedByAnother case runs for any user.
  const unsigned owner = ::geteuid() + (c.anotherOwner ? 1u : 0u);
  std::string refused;
  const std::optional<ClientEnvironment> env = ClientEnvironment::ForFolders(folders, owner, &refused);
  EXPECT_EQ(env.has_value(), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(env->historyFile, folders.data + "/LTLiShiJiLu.txt");
    // Once the folder is accepted, the stray temporary is gone and nothing else was created in it.
    EXPECT_EQ(Names(folders.data), std::set<std::string>{});
    return;
  }
  EXPECT_EQ(refused, folders.data);
  // Nothing was made, removed or written: not even the other folder.
  EXPECT_EQ(Names(folders.data), std::set<std::string>{".qarnis-Ab12Cd"});
  EXPECT_EQ(ReadFile(stray), "half");
  EXPECT_EQ(Names(root.File("config")), std::set<std::string>{});
}

// Group write alone is accepted, while any write right for others is refused, even with the sticky
// bit set. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Folders, FolderTrustCases,
                         ::testing::Values(TrustCase{"OwnerOnly", 0700, false, true},
                                           TrustCase{"GroupWritable", 0770, false, true},
                                           TrustCase{"OthersMayWrite", 0707, false, false},
                                           TrustCase{"EveryoneMayWrite", 0777, false, false},
                                           TrustCase{"EveryoneMayWriteWithStickyBit", 01777, false, false},
                                           TrustCase{"OwnedByAnother", 0700, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClientFolders, AFolderReallyOwnedByAnotherUserIsRefused) {
  TempFolder root;
  const ClientFolders folders{root.File("config/qarnis"), root.File("data/qarnis")};
  ASSERT_TRUE(EnsureFolder(folders.config));
  // Another user than the one running the test, which may itself be nobody (65534).
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  // Giving the folder away needs privilege; without it the test is skipped rather than failed.
  if (::chown(folders.config.c_str(), other, other) != 0)
    GTEST_SKIP() << "needs the right to give a folder away";
  std::string refused;
  EXPECT_FALSE(ClientEnvironment::ForFolders(folders, ::geteuid(), &refused));
  EXPECT_EQ(refused, folders.config);
  // CheckFolder gives the same verdict directly, and a path that does not exist counts as usable.
  EXPECT_EQ(CheckFolder(folders.config, ::geteuid()), FolderTrust::OwnedByAnother);
  EXPECT_EQ(CheckFolder(root.File("missing"), ::geteuid()), FolderTrust::Usable);
}

// XDG_CONFIG_HOME and XDG_DATA_HOME point into the temporary root, so Defaults works on
// root/config/qarnis and root/data/qarnis.
TEST(ClientFolders, StartRemovesOnlyItsOwnLeftoversFromItsOwnFolders) {
  EnvironmentGuard guard;
  TempFolder root;
  guard.Set("XDG_CONFIG_HOME", root.File("config"));
  guard.Set("XDG_DATA_HOME", root.File("data"));
  const std::string config = root.File("config/qarnis"), data = root.File("data/qarnis");
  ASSERT_TRUE(EnsureFolder(config));
  ASSERT_TRUE(EnsureFolder(data));
  WriteFile(config + "/Winsetb.ini", "[set]\r\n");
  WriteFile(data + "/LTLiShiJiLu.txt", "h\r\n");
  struct Entry {
    std::string name;
    bool removed;
  };
  // Removed are ".qarnis-" names with exactly six letters or digits after the prefix. Five or
  // seven characters, no leading dot, an underscore, an added suffix or another prefix all stay.
  const Entry entries[] = {
      {".qarnis-Ab12Cd", true},      {".qarnis-XXXXXX", true}, {".qarnis-Ab12C", false},
      {".qarnis-Ab12Cde", false},    {"qarnis-Ab12Cd", false}, {".qarnis-Ab_2Cd", false},
      {".qarnis-Ab12Cd.bak", false}, {".other-Ab12Cd", false},
  };
  // Every name is written into both client folders, so one table checks both.
  for (const std::string& folder : {config, data})
    for (const Entry& e : entries) WriteFile(folder + "/" + e.name, "x");
  // Not plain files: a folder and a link of the same name shape, and the file the link points to.
  ASSERT_TRUE(EnsureFolder(data + "/.qarnis-Dir123"));
  WriteFile(root.File("target"), "kept");
  ASSERT_EQ(::symlink(root.File("target").c_str(), (data + "/.qarnis-Lnk123").c_str()), 0);
  // Folders that are not the client's: the parent of its own, and a sibling.
  WriteFile(root.File("config/.qarnis-Ab12Cd"), "x");
  ASSERT_TRUE(EnsureFolder(root.File("data/other")));
  WriteFile(root.File("data/other/.qarnis-Ab12Cd"), "x");

  // Defaults must succeed for the checks below to mean anything.
  ASSERT_TRUE(ClientEnvironment::Defaults(::geteuid()));

  for (const std::string& folder : {config, data}) {
    const std::set<std::string> names = Names(folder);
    // A name must be missing after the start exactly when its row says removed; the folder and
    // name go into the failure message.
    for (const Entry& e : entries) EXPECT_EQ(names.count(e.name) == 0, e.removed) << folder << "/" << e.name;
  }
  // The settings and history files share the folders but do not fit the pattern, so they keep
  // their bytes.
  EXPECT_EQ(ReadFile(config + "/Winsetb.ini"), "[set]\r\n");
  EXPECT_EQ(ReadFile(data + "/LTLiShiJiLu.txt"), "h\r\n");
  // The folder and the symbolic link fit the pattern by name yet survive, and the file the link
  // points to keeps its content.
  EXPECT_EQ(Names(data).count(".qarnis-Dir123"), 1u);
  EXPECT_EQ(Names(data).count(".qarnis-Lnk123"), 1u);
  EXPECT_EQ(ReadFile(root.File("target")), "kept");
  // Files of the same shape in the parent folder and in a sibling folder lie outside the client's
  // own folders and stay.
  EXPECT_EQ(Names(root.File("config")).count(".qarnis-Ab12Cd"), 1u);
  EXPECT_EQ(Names(root.File("data/other")).count(".qarnis-Ab12Cd"), 1u);
}

TEST(ClientFolders, LeftoversOfAnotherOwnerStay) {
  TempFolder folder;
  WriteFile(folder.File(".qarnis-Ab12Cd"), "x");
  // With an owner id other than the file's, RemoveStrayTemporaries removes nothing and returns 0.
  // The same call with the real effective uid removes the one file, returns 1 and leaves the
  // folder empty.
  EXPECT_EQ(RemoveStrayTemporaries(folder.Path(), ::geteuid() + 1), 0);
  EXPECT_EQ(RemoveStrayTemporaries(folder.Path(), ::geteuid()), 1);
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{});
}

}  // namespace
}  // namespace qarnis::settings

// The start refuses settings and data folders that another user owns or anyone may write to: one message,
// then the program ends with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "RecordingMessageService.h"
#include "TempFolder.h"
#include "app/StartUpFolders.h"
#include "settings/FileIo.h"

namespace qarnis::app {
namespace {

using qarnis::testing::ReadFile;
using qarnis::testing::RecordingMessageService;
using qarnis::testing::TempFolder;
using qarnis::testing::WriteFile;

// The whole text the refusal test expects; it compares the message list to a list holding only
// this, so a second message or other wording fails a case.
const QString kUnsafeFolder =
    QStringLiteral("设置或数据文件夹属于其他用户或任何人都可写入，为保护您的帐号，程序将退出。");

class StartUpFoldersTest : public ::testing::Test {
 protected:
  // Each variable's earlier value is kept, with nullopt for one that was unset, before both homes
  // are pointed into the temporary folder that PrepareEnvironment then resolves against.
  StartUpFoldersTest() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("XDG_CONFIG_HOME", root.File("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", root.File("data").c_str(), 1);
  }
  // A variable that had a value gets it back and one that had none is removed again, so later
  // tests in the same process see the environment they started with.
  ~StartUpFoldersTest() override {
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }

  // root must stay declared before config and data, whose initializers call root.File; members are
  // built in declaration order.
  TempFolder root;
  std::string config = root.File("config/qarnis");
  std::string data = root.File("data/qarnis");
  RecordingMessageService messages;
  // The names are the string literals from the constructor's loop, so the pointers stay valid for
  // the fixture's life.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(StartUpFoldersTest, TrustedFoldersGiveTheEnvironmentWithoutAMessage) {
  ASSERT_TRUE(settings::EnsureFolder(config));
  WriteFile(config + "/Winsetb.ini", "[set]\r\nFWQ1=127.0.0.11\r\n");
  // The real effective uid matches the owner of the folder EnsureFolder just made, so no ownership
  // refusal applies here.
  const auto environment = PrepareEnvironment(messages, ::geteuid());
  ASSERT_TRUE(environment);
  EXPECT_TRUE(messages.texts.isEmpty());
  EXPECT_EQ(environment->settingsFile, config + "/Winsetb.ini");
  EXPECT_EQ(environment->noticesFile, data + "/LTLiShiGongGao.txt");
  EXPECT_EQ(environment->serverHosts[0], "127.0.0.11");
}

// One refused folder: mode is applied with chmod, and anotherOwner shifts the uid handed to
// PrepareEnvironment instead of changing the folder's owner.
struct RefusalCase {
  const char* name;
  bool settingsFolder;  // which folder is the bad one; the other is fine
  mode_t mode;
  bool anotherOwner;
};

class StartUpRefusalTest : public StartUpFoldersTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StartUpRefusalTest, OneMessageAndNothingWritten) {
  const RefusalCase& c = GetParam();
  // Only the bad folder is created, so the last check can tell whether anything made the other one
  // before the refusal.
  const std::string& bad = c.settingsFolder ? config : data;
  ASSERT_TRUE(settings::EnsureFolder(bad));
  ASSERT_EQ(::chmod(bad.c_str(), c.mode), 0);
  // Reading this file back unchanged after the refusal shows it was neither removed nor rewritten.
  WriteFile(bad + "/.qarnis-Ab12Cd", "half");
  // With anotherOwner, euid 1000 becomes 1001, so the folder owned by 1000 counts as another
  // user's even at mode 0700.
  const auto environment = PrepareEnvironment(messages, ::geteuid() + (c.anotherOwner ? 1u : 0u));
  EXPECT_FALSE(environment);
  EXPECT_EQ(messages.texts, QStringList{kUnsafeFolder});
  EXPECT_EQ(ReadFile(bad + "/.qarnis-Ab12Cd"), "half");
  struct stat st {};
  EXPECT_NE(::stat((config + "/Winsetb.ini").c_str(), &st), 0);
  EXPECT_NE(::stat((c.settingsFolder ? data : config).c_str(), &st), 0) << "the good folder was made";
}

// 0777 lets anyone write, 0707 lets others write while the group has nothing, and the two 0700
// cases fail on owner alone; each case's name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(Folders, StartUpRefusalTest,
                         ::testing::Values(RefusalCase{"SettingsFolderWritableByAll", true, 0777, false},
                                           RefusalCase{"DataFolderWritableByOthers", false, 0707, false},
                                           RefusalCase{"SettingsFolderOfAnotherUser", true, 0700, true},
                                           RefusalCase{"DataFolderOfAnotherUser", false, 0700, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qarnis::app

/*
 * Tests ExecArgument's quoting case by case, and tests AutostartEntry's files against
 * desktop-file-validate. The ConfigHome fixture points XDG_CONFIG_HOME at a temporary folder, so
 * entries made through ForUser land there and the old value is restored afterwards. The entry
 * tests enable an entry, inspect it and disable it again. The last test checks that an unusable
 * program path or an impossible folder leaves nothing written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "desktop/AutostartEntry.h"

namespace qarnis::desktop {
namespace {

using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;
using qarnis::testing::WriteFile;

// desktop-file-validate's verdict: its exit status and whatever it printed (errors, warnings, hints).
struct Verdict {
  int status = -1;
  std::string output;
};
Verdict Validate(const std::string& path) {
  Verdict v;
  // The path goes between single quotes for the shell, and 2>&1 folds the validator's errors into
  // the output the verdict keeps.
  const std::string command = "desktop-file-validate '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  // If popen fails, status stays -1 and the test reports it as a failed validation.
  if (!pipe) return v;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) v.output += buffer.data();
  // The pointer is released first, so the unique_ptr does not close the pipe a second time. pclose
  // gives the wait status, which is 0 only for a clean exit.
  v.status = ::pclose(pipe.release());
  return v;
}

class ConfigHome : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is saved here and put back in TearDown, so tests later in the run see the
    // environment they started with.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    ::setenv("XDG_CONFIG_HOME", (folder.Path() + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  TempFolder folder;

 private:
  bool hadOld_ = false;
  std::string old_;
};

TEST(ExecArgument, QuotesAndEscapesOnlyWhatTheEntryRulesAsk) {
  struct Case {
    const char* argument;
    const char* exec;
  };
  const Case cases[] = {
      {"qarnis", "qarnis"},
      {"/usr/bin/qarnis", "/usr/bin/qarnis"},
      {"/opt/my apps/qarnis", "\"/opt/my apps/qarnis\""},
      {"/opt/$HOME/qarnis", "\"/opt/\\\\$HOME/qarnis\""},
      {"/opt/a\"b/qarnis", "\"/opt/a\\\\\"b/qarnis\""},
      {"/opt/a\\b/qarnis", "\"/opt/a\\\\\\\\b/qarnis\""},
      {"/opt/a`b`/qarnis", "\"/opt/a\\\\`b\\\\`/qarnis\""},
      {"/opt/100%/qarnis", "/opt/100%%/qarnis"},
      {"/opt/足球/qarnis", "/opt/足球/qarnis"},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExecArgument(c.argument), c.exec) << c.argument;
}

TEST_F(ConfigHome, TheEntryLandsUnderXdgConfigHomeAndValidates) {
  EXPECT_EQ(AutostartFolder(), folder.Path() + "/config/autostart");
  // Paths a build tree may have: each entry must validate and name the program as it is.
  for (const std::string& program :
       std::vector<std::string>{std::string("qarnis"), folder.Path() + "/build dir/qarnis",
                                folder.Path() + "/a$b\"c\\d`e%f(g)/qarnis", folder.Path() + "/足球/qarnis"}) {
    SCOPED_TRACE(program);
    // The id decides the file name, so every program of the loop writes the same file. The Disable
    // at the end of a round lets the next round start with no file.
    const AutostartEntry entry = AutostartEntry::ForUser("io.qarnis.Qarnis", program);
    EXPECT_EQ(entry.Path(), folder.Path() + "/config/autostart/io.qarnis.Qarnis.desktop");
    EXPECT_FALSE(entry.Enabled());
    ASSERT_TRUE(entry.Enable());
    EXPECT_TRUE(entry.Enabled());
    const Verdict verdict = Validate(entry.Path());
    EXPECT_EQ(verdict.status, 0) << verdict.output;
    // The validator can print warnings and hints while still exiting with 0, so the status alone
    // would let them pass.
    EXPECT_EQ(verdict.output, "") << "no warning either";
    const std::string text = ReadFile(entry.Path());
    // The newline before Exec= keeps a key that merely ends in Exec from matching, and the newline
    // after it requires the whole value to be exactly ExecArgument(program).
    EXPECT_NE(text.find("\nExec=" + ExecArgument(program) + "\n"), std::string::npos) << text;
    ASSERT_TRUE(entry.Disable());
    EXPECT_FALSE(entry.Enabled());
    struct stat st {};
    EXPECT_NE(::stat(entry.Path().c_str(), &st), 0) << "the file is gone";
    EXPECT_TRUE(entry.Disable()) << "removing an entry that is not there is no failure";
  }
}

TEST_F(ConfigHome, HiddenEntriesAreOffAndEnablingRewritesThem) {
  const AutostartEntry entry = AutostartEntry::ForUser("io.qarnis.Qarnis", "qarnis");
  ASSERT_TRUE(entry.Enable());
  // Hidden=true is appended by hand, as a desktop's settings tool would. The second Enable must
  // then replace the whole file with exactly the text AutostartEntryText gives.
  WriteFile(entry.Path(), ReadFile(entry.Path()) + "Hidden=true\n");
  EXPECT_FALSE(entry.Enabled()) << "a desktop's settings turned it off";
  ASSERT_TRUE(entry.Enable());
  EXPECT_TRUE(entry.Enabled());
  EXPECT_EQ(ReadFile(entry.Path()), AutostartEntryText("qarnis"));
}

TEST_F(ConfigHome, NothingIsWrittenForAPathNoExecLineCanCarryOrAFolderThatCannotBe) {
  // A newline cannot be carried on an Exec line, so Enable must refuse and leave no file behind.
  const AutostartEntry broken = AutostartEntry::ForUser("io.qarnis.Qarnis", "/opt/a\nb/qarnis");
  EXPECT_FALSE(broken.Enable());
  EXPECT_FALSE(broken.Enabled());

  // The config folder's place is taken by a plain file: no folder can be made there, even by root.
  WriteFile(folder.Path() + "/file", "x");
  // Built straight from a path, without ForUser or XDG_CONFIG_HOME. The path runs through a plain
  // file, so no user can create the folders.
  const AutostartEntry blocked(folder.Path() + "/file/autostart/io.qarnis.Qarnis.desktop", "qarnis");
  EXPECT_FALSE(blocked.Enable());
  EXPECT_FALSE(blocked.Enabled());
  // The failed attempt must leave the file that blocked it untouched.
  EXPECT_EQ(ReadFile(folder.Path() + "/file"), "x");
}

}  // namespace
}  // namespace qarnis::desktop

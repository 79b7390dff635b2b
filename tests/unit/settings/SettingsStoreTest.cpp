/*
 * Tests the INI settings store, the client environment built on it, and the helpers that read a
 * whole file or rewrite one in a single step. SettingsStoreTest gives each test a fresh temporary
 * folder and a store bound to Winsetb.ini inside it, a file that does not exist until the first
 * write. The store tests cover case-insensitive section and key lookup, the CR LF lines the store
 * writes, the read buffer limit, flag parsing, and a refused write that leaves the file unchanged.
 * The remaining tests cover host overrides read back through the same store, the default folder
 * layout and mode, and failure handling in the file helpers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "settings/ClientEnvironment.h"
#include "settings/FileIo.h"
#include "settings/SettingsStore.h"

namespace qarnis::settings {
namespace {

using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;
using qarnis::testing::WriteFile;

// Fields are initialised in declaration order: folder exists before path is built from it, and
// path exists before store is bound to it. Reordering them would hand the store an empty path.
class SettingsStoreTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string path = folder.File("Winsetb.ini");
  SettingsStore store{path};
};

// Reading never creates the file, and a key that is absent from a file that exists still reads as
// an empty string.
TEST_F(SettingsStoreTest, MissingFileOrKeyReadsEmpty) {
  EXPECT_FALSE(store.FileExists());
  EXPECT_EQ(store.ReadKey("DQZH"), "");
  ASSERT_TRUE(store.WriteKey("KQSYTS", kOn));
  EXPECT_TRUE(store.FileExists());
  EXPECT_EQ(store.ReadKey("DQZH"), "");
}

TEST_F(SettingsStoreTest, FirstWriteCreatesFileAndSection) {
  ASSERT_TRUE(store.WriteKey("KQSYTS", kOn));
  ASSERT_TRUE(store.WriteKey("YXJTC", kOn));
  // A new file starts with the [set] header, and keys are appended in the order they are written,
  // each line ending in CR LF.
  EXPECT_EQ(ReadFile(path), "[set]\r\nKQSYTS=\xD5\xE6\r\nYXJTC=\xD5\xE6\r\n");
}

TEST_F(SettingsStoreTest, ReplacesKeyAndKeepsEveryOtherLine) {
  // The file has LF line ends and a comment. It has the same key in another section, and the
  // target section in upper case with the key in mixed case and blanks around the equals sign.
  WriteFile(path, "; kept comment\n[other]\nDQZH=elsewhere\n[SET]\nDqzh = old\nKQSYTS=x\n\n[tail]\nk=v\n");
  ASSERT_TRUE(store.WriteKey("DQZH", "\xD5\xC5\xC8\xFD"));
  // Only the matched line changes: it is rewritten with the key as passed and a CR LF end, while
  // every other line keeps its LF.
  EXPECT_EQ(
      ReadFile(path),
      "; kept comment\n[other]\nDQZH=elsewhere\n[SET]\nDQZH=\xD5\xC5\xC8\xFD\r\nKQSYTS=x\n\n[tail]\nk=v\n");
  EXPECT_EQ(store.ReadKey("dqzh"), "\xD5\xC5\xC8\xFD");
  // A key not yet in the section is added and reads back under any case, the untouched KQSYTS line
  // still reads, and the [tail] section stays intact.
  ASSERT_TRUE(store.WriteKey("NowBanBen", "1.005"));
  EXPECT_EQ(store.ReadKey("NOWBANBEN"), "1.005");
  EXPECT_EQ(store.ReadKey("KQSYTS"), "x");
  EXPECT_NE(ReadFile(path).find("[tail]\nk=v\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, ValueIsSeenThroughATenKilobyteBuffer) {
  std::string longValue(20000, 'a');
  ASSERT_TRUE(store.WriteKey("DQMM", longValue));
  // The 20000-byte value is written whole but reads back cut to kValueBuffer - 1 characters.
  EXPECT_EQ(store.ReadKey("DQMM"), std::string(kValueBuffer - 1, 'a'));
}

// ReadFlag is true only for a value equal to kOn. kOff, an empty value, another word and kOn with
// a suffix all read false.
TEST_F(SettingsStoreTest, FlagIsOnOnlyForTheExactWord) {
  struct Case {
    std::string value;
    bool on;
  } cases[] = {{std::string(kOn), true},
               {std::string(kOff), false},
               {"", false},
               {"1", false},
               {std::string(kOn) + "x", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(store.WriteKey("YXJTC", c.value));
    EXPECT_EQ(store.ReadFlag("YXJTC"), c.on) << c.value;
  }
}

TEST_F(SettingsStoreTest, RefusedWriteReportsFalseAndLeavesFileWhole) {
  ASSERT_TRUE(store.WriteKey("DQZH", "a"));
  const std::string before = ReadFile(path);
  // Taking write rights from the folder stops new entries in it while the file itself stays
  // writable, so an expected failure shows the store does not rewrite in place. The rights come
  // back before any assertion.
  ASSERT_EQ(::chmod(folder.Path().c_str(), S_IRUSR | S_IXUSR), 0);
  const bool written = store.WriteKey("DQZH", "b");
  ::chmod(folder.Path().c_str(), S_IRWXU);
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);  // root ignores the folder's permissions
  }
  // Whether or not root let the write through, a write that reports false must have left the
  // previous bytes.
  if (!written) {
    EXPECT_EQ(ReadFile(path), before);
  }
}

// A non-empty FWQ2 replaces the second built-in host, an empty FWQ3 leaves the third as built in,
// and BFZD sets liveHost.
TEST(ClientEnvironment, HostKeysOverrideBuiltInHostsWhenNotEmpty) {
  TempFolder folder;
  ClientEnvironment env = ClientEnvironment::InFolder(folder.Path());
  const auto builtIn = env.serverHosts;
  SettingsStore store(env.settingsFile);
  ASSERT_TRUE(store.WriteKey("FWQ2", "tips.example.test"));
  ASSERT_TRUE(store.WriteKey("FWQ3", ""));
  ASSERT_TRUE(store.WriteKey("BFZD", "127.0.0.1:8080"));
  env.ApplyHostOverrides();
  EXPECT_EQ(env.serverHosts[0], builtIn[0]);
  EXPECT_EQ(env.serverHosts[1], "tips.example.test");
  EXPECT_EQ(env.serverHosts[2], builtIn[2]);
  EXPECT_EQ(env.liveHost, "127.0.0.1:8080");
  EXPECT_EQ(env.serverHosts[0], "127.0.0.1");
}

// Both XDG variables point into a temporary folder, so Defaults builds qarnis folders under them
// and puts the settings, history and notices files inside.
TEST(ClientEnvironment, DefaultsLiveInOwnerOnlyXdgFolders) {
  TempFolder folder;
  ::setenv("XDG_CONFIG_HOME", folder.File("cfg").c_str(), 1);
  ::setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
  std::optional<ClientEnvironment> found = ClientEnvironment::Defaults(::geteuid());
  ASSERT_TRUE(found);
  const ClientEnvironment& env = *found;
  EXPECT_EQ(env.settingsFile, folder.File("cfg") + "/qarnis/Winsetb.ini");
  EXPECT_EQ(env.historyFile, folder.File("data") + "/qarnis/LTLiShiJiLu.txt");
  EXPECT_EQ(env.noticesFile, folder.File("data") + "/qarnis/LTLiShiGongGao.txt");
  struct stat st {};
  ASSERT_EQ(::stat((folder.File("cfg") + "/qarnis").c_str(), &st), 0);
  // Only the permission bits are compared: the created config folder must be 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(AtomicWrite, FailedRewriteLeavesPreviousContentByteForByte) {
  TempFolder folder;
  const std::string path = folder.File("LTLiShiJiLu.txt");
  ASSERT_TRUE(WriteWholeFileAtomically(path, "old\r\n"));
  // A path inside a missing folder cannot take the temporary file: nothing may change.
  EXPECT_FALSE(WriteWholeFileAtomically(folder.File("missing/x.txt"), "new"));
  // A target that is a folder makes the final rename fail after the data were written.
  ASSERT_TRUE(EnsureFolder(folder.File("dir")));
  EXPECT_FALSE(WriteWholeFileAtomically(folder.File("dir"), "new"));
  // Neither failed call changed the file written first.
  EXPECT_EQ(ReadFile(path), "old\r\n");
  std::string content;
  EXPECT_TRUE(ReadWholeFile(path, content));
  EXPECT_EQ(content, "old\r\n");
  // A missing file makes ReadWholeFile return false and leaves content empty, clearing what the
  // previous read put there.
  EXPECT_FALSE(ReadWholeFile(folder.File("none"), content));
  EXPECT_EQ(content, "");
}

// The size the file system reports is only a hint: a long file is read in pieces, and a file that reports
// no size (as those of /proc do) still reads to its end.
TEST(WholeFileRead, ReadsEveryByteWhateverTheReportedSize) {
  TempFolder folder;
  std::string big;
  // Each piece holds high bytes, a NUL and CR LF, so the comparison also shows that no byte ends
  // the text early or is converted. The loop stops once the text passes 200000 bytes.
  for (int i = 0; big.size() < 200'000; ++i) big += std::to_string(i) + '\xA3' + '\xAC' + '\0' + "\r\n";
  WriteFile(folder.File("big.txt"), big);
  // content starts non-empty, so the comparison shows that the read replaces it rather than
  // appending to it.
  std::string content = "left over";
  EXPECT_TRUE(ReadWholeFile(folder.File("big.txt"), content));
  EXPECT_EQ(content, big);

  struct stat info {};
  ASSERT_EQ(::stat("/proc/self/status", &info), 0);
  // This confirms the reported size really is zero, so the read below takes the path that has no
  // size hint.
  ASSERT_EQ(info.st_size, 0);
  EXPECT_TRUE(ReadWholeFile("/proc/self/status", content));
  EXPECT_NE(content.find("\nPid:"), std::string::npos) << content;
}

}  // namespace
}  // namespace qarnis::settings

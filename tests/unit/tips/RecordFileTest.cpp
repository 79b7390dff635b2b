/*
 * Tests RecordFile, which keeps a text file of records with the newest first. Read returns the
 * whole content, Prepend puts a pushed text and CR LF in front of it, and Replace writes a given
 * text in its place. The checks compare exact bytes, with no line-end or character conversion, and
 * count folder entries to show that no temporary file is left behind. The failure cases limit the
 * file size, take write rights from the folder or make the file unreadable, and each time the
 * previous file must stay byte for byte. FirstLines, which cuts a content down to its newest
 * lines, is checked here too.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "FileRights.h"
#include "TempFolder.h"
#include "text/GbkText.h"
#include "tips/RecordFile.h"
#include "tips/TipRecords.h"

namespace qarnis::tips {
namespace {

using qarnis::testing::AsUnprivilegedUser;
using qarnis::testing::CanMakeFileIn;
using qarnis::testing::CanRead;
using qarnis::testing::GiveToUnprivilegedUser;
using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;
using qarnis::testing::WriteFile;

// Builds records counting down from first to last, each ended by CR LF, so Lines(3, 1) holds
// record 3, record 2 and record 1. When first is below last it gives an empty string.
std::string Lines(int first, int last) {
  std::string out;
  for (int i = first; i >= last; --i) out += "record " + std::to_string(i) + "\r\n";
  return out;
}

// Counts every entry of the folder, hidden ones included, so a leftover temporary file shows up as
// a second entry.
std::size_t EntriesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(RecordFile, MissingFileReadsEmptyAndAPushHoldsExactlyTheTextAndCrLf) {
  TempFolder folder;
  const RecordFile file(folder.File("LTLiShiJiLu.txt"));
  EXPECT_EQ(file.Read(), "");
  const std::string pushed = text::Utf8ToGbk("英超，05-01，甲，1:0，乙");
  ASSERT_TRUE(file.Prepend(pushed));
  // The file holds the pushed bytes followed by exactly one CR LF, with nothing before them
  // because there was no previous file.
  EXPECT_EQ(ReadFile(file.Path()), pushed + "\r\n");
}

TEST(RecordFile, PushGoesInFrontOfTheWholePreviousContent) {
  struct Case {
    const char* name;
    std::string before;
    std::string pushed;
    std::string after;
  };
  // Prepend adds CR LF only after the pushed text and never checks or changes the previous
  // content. An empty push still adds a line, and content without a final CR LF stays that way.
  const std::vector<Case> cases = {
      {"one record", "old\r\n", "new", "new\r\nold\r\n"},
      {"several lines pushed at once", "old\r\n", "n1\r\nn2", "n1\r\nn2\r\nold\r\n"},
      {"empty push still adds a line", "old\r\n", "", "\r\nold\r\n"},
      {"previous content without final CR LF is kept as is", "old", "new", "new\r\nold"},
      {"bytes are not converted", std::string("\xFF\x80\r\n"), std::string("\xD3\xAE"),
       std::string("\xD3\xAE\r\n\xFF\x80\r\n")},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const RecordFile file(folder.File("f.txt"));
    WriteFile(file.Path(), c.before);
    ASSERT_TRUE(file.Prepend(c.pushed)) << c.name;
    EXPECT_EQ(ReadFile(file.Path()), c.after) << c.name;
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << c.name << ": no temporary file left behind";
  }
}

TEST(RecordFile, ReplaceWritesExactlyTheGivenText) {
  TempFolder folder;
  const RecordFile file(folder.File("f.txt"));
  WriteFile(file.Path(), Lines(200, 1));
  ASSERT_TRUE(file.Replace("a\r\nb"));
  EXPECT_EQ(file.Read(), "a\r\nb");
  // Replacing with an empty text leaves an empty file, which reads the same as a missing one.
  ASSERT_TRUE(file.Replace(""));
  EXPECT_EQ(file.Read(), "");
}

TEST(RecordFile, HundredTwentyRecordsAndOnePushGiveHundredTwentyOneNewestFirst) {
  TempFolder folder;
  const RecordFile file(folder.File("f.txt"));
  WriteFile(file.Path(), Lines(120, 1));
  ASSERT_TRUE(file.Prepend("record 121"));
  const std::string content = file.Read();
  EXPECT_EQ(content, Lines(121, 1));
  const std::vector<std::string> lines = text::Split(content, kLineBreak);
  ASSERT_EQ(lines.size(), 121u);
  EXPECT_EQ(lines.front(), "record 121");
  EXPECT_EQ(lines[1], "record 120");
  // FirstLines with a limit of 50 keeps the 50 newest lines, from record 121 down to record 72.
  EXPECT_EQ(FirstLines(content, 50), Lines(121, 72));
}

TEST(RecordFile, FirstLinesTakesTheNewestAndEndsEachWithCrLf) {
  struct Case {
    std::string content;
    std::size_t limit;
    std::string expected;
  };
  // A limit above the line count, or a limit of zero, keeps every line. A last line without CR LF
  // gets one, and an empty first line counts as a line.
  const std::vector<Case> cases = {
      {Lines(45, 1), 30, Lines(45, 16)},
      {Lines(7, 1), 50, Lines(7, 1)},
      {Lines(7, 1), 0, Lines(7, 1)},
      {"a\r\nb", 30, "a\r\nb\r\n"},
      {"", 30, ""},
      {"\r\na\r\n", 30, "\r\na\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstLines(c.content, c.limit), c.expected) << c.content;
}

// Writes beyond this size fail with EFBIG, so a rewrite fails after part of the file was written.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first, because writing past RLIMIT_FSIZE would otherwise raise it and end
  // the test process. Then only the soft limit is lowered, and the hard limit is kept.
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the handler, so no write in between can raise the signal while it
  // is unhandled.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

TEST(RecordFile, FailedRewriteLeavesThePreviousFileByteForByte) {
  TempFolder folder;
  const RecordFile file(folder.File("LTLiShiGongGao.txt"));
  const std::string before = Lines(50, 1) + std::string("\xD3\xAE\xB0\xEB");
  WriteFile(file.Path(), before);
  // 64 KiB is far past the 4096-byte limit, so both rewrites fail part way through their writing.
  const std::string big(64 * 1024, 'x');
  {
    FileSizeLimit limit(4096);
    EXPECT_FALSE(file.Prepend(big));
    EXPECT_FALSE(file.Replace(big));
  }
  EXPECT_EQ(ReadFile(file.Path()), before);
  EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "the half-written temporary file is removed";
}

TEST(RecordFile, FolderThatRefusesTheTemporaryFileLeavesTheFileAlone) {
  TempFolder folder;
  const RecordFile file(folder.File("f.txt"));
  WriteFile(file.Path(), "old\r\n");
  // The file itself is the user's and writable: only its folder refuses, so nothing may write it in place.
  ASSERT_TRUE(GiveToUnprivilegedUser(file.Path()));
  // Read and execute for everyone but write for no one, so the unprivileged user cannot add a
  // temporary file.
  ASSERT_EQ(::chmod(folder.Path().c_str(), S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH), 0);
  {
    AsUnprivilegedUser user;
    // A process that can still create files there would not exercise the refusal, so the test is
    // skipped.
    if (CanMakeFileIn(folder.Path())) GTEST_SKIP() << "this process writes into read-only folders";
    EXPECT_FALSE(file.Prepend("new"));
    EXPECT_FALSE(file.Replace("new"));
  }
  ::chmod(folder.Path().c_str(), S_IRWXU);
  EXPECT_EQ(ReadFile(file.Path()), "old\r\n");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(RecordFile, UnreadableFileIsNotReplacedByThePushAlone) {
  // A file that exists but cannot be read must not count as a missing, empty file: the push alone would
  // take the place of the whole history.
  TempFolder folder;
  const RecordFile file(folder.File("f.txt"));
  WriteFile(file.Path(), "old\r\n");
  // Mode 0 takes every right away from the file.
  ASSERT_EQ(::chmod(file.Path().c_str(), 0), 0);
  // The folder is the user's, so a rename over the file would succeed: only the read failure may stop it.
  ASSERT_TRUE(GiveToUnprivilegedUser(folder.Path()));
  {
    AsUnprivilegedUser user;
    if (CanRead(file.Path())) GTEST_SKIP() << "this process reads files whatever their mode";
    EXPECT_FALSE(file.Prepend("new"));
    // The folder is still writable, so the failed Prepend can only come from the unreadable file.
    EXPECT_TRUE(CanMakeFileIn(folder.Path())) << "the refusal must come from the unreadable file";
  }
  ::chmod(file.Path().c_str(), S_IRUSR | S_IWUSR);
  EXPECT_EQ(ReadFile(file.Path()), "old\r\n");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

}  // namespace
}  // namespace qarnis::tips

// The built client run as a process without a display: `--track-record` reads the history file where the
// client keeps it, prints its figures and leaves every file and folder as it found them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "WaitUntil.h"
#include "text/GbkText.h"
#include "tips/TrackRecord.h"
#include "tips/TrackRecordText.h"

namespace qarnis::app {
namespace {

namespace fs = std::filesystem;
using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;
using qarnis::testing::WaitUntil;
using qarnis::testing::WriteFile;

// The exit status, or -1 when the process did not exit normally, and everything it wrote to stdout
// and stderr.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the client with a home of its own and no display, so a window it tried to open would fail.
Outcome RunClient(const std::string& home, const std::vector<std::string>& args,
                  const std::string& dataHome = "") {
  // The output files sit beside the home folder, not inside it, so the snapshots of the home never
  // see them.
  const std::string outFile = home + "/../stdout.txt";
  const std::string errFile = home + "/../stderr.txt";
  // The environment is replaced whole: no display variable, and XDG_DATA_HOME only when given, so
  // otherwise the client falls back to the home's data folder.
  std::vector<std::string> env = {"HOME=" + home, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  if (!dataHome.empty()) env.push_back("XDG_DATA_HOME=" + dataHome);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Exit codes 120 and 121 mark a failed redirect or a failed exec in the child.
    if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr))
      _exit(120);
    // argv[0] is the client's path from the QARNIS_CLIENT definition; execve takes non-const
    // pointers, hence the casts.
    std::vector<char*> argv{const_cast<char*>(QARNIS_CLIENT)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(QARNIS_CLIENT, argv.data(), envp.data());
    _exit(121);
  }
  Outcome run;
  int raw = 0;
  // Polling with WNOHANG lets a hung client be killed once WaitUntil gives up, instead of blocking
  // the test.
  const bool ended = WaitUntil([&] { return ::waitpid(pid, &raw, WNOHANG) == pid; }, "the client to end");
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
    ADD_FAILURE() << "the client did not end";
  }
  // A client ended by a signal, including the kill above, gets status -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(outFile);
  run.err = ReadFile(errFile);
  return run;
}

// Every path under `root` with its size and modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  // Each entry's size, nanosecond modification time and mode; lstat describes a link itself, not
  // its target.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    entries[e.path().string()] = std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                                 std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_mode);
  }
  return entries;
}

// Three records in GBK with CRLF endings around one damaged line: the picks end in a win, a half
// loss and a push, and the damaged line is the one skipped line the report counts.
std::string HistoryText() {
  const auto line = [](const char* time, const char* pick, const char* result) {
    return text::Utf8ToGbk(std::string("英超，") + time +
                           "，阿森纳，2:1，切尔西，0.90|半球|0.95，||，亚，欧，2026-03-01 10:00，" + pick +
                           "，21，完场，" + result + "，\\\\Qarnis//理由，有逗号") +
           "\r\n";
  };
  return line("03-02 20:00", "11", "赢") + line("03-01 20:00", "13", "输半") + "damaged\r\n" +
         line("02-27 20:00", "12", "走");
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = folder_.File("home");
    data_ = home_ + "/.local/share/qarnis";
    fs::create_directories(data_);
    // The history file sits under the home's .local/share, where the client looks when
    // XDG_DATA_HOME is not set.
    history_ = data_ + "/LTLiShiJiLu.txt";
    WriteFile(history_, HistoryText());
  }
  TempFolder folder_;
  std::string home_, data_, history_;
};

TEST_F(CommandLine, TrackRecordPrintsTheFiguresAndChangesNothing) {
  // The snapshot taken before the run proves that reading leaves every file, size and time stamp
  // as it was.
  const auto before = Snapshot(home_);
  const Outcome run = RunClient(home_, {"--track-record"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The report must equal what the library computes from the same text; the literal figures below
  // catch both being wrong together.
  EXPECT_EQ(run.out, tips::TrackRecordReport(tips::ComputeTrackRecord(HistoryText())));
  // 53 is the length of the six count lines, from "records" to "half_loss".
  EXPECT_EQ(run.out.substr(0, 53), "records\t3\nwin\t1\nhalf_win\t0\npush\t1\nloss\t0\nhalf_loss\t1\n");
  EXPECT_NE(run.out.find("\nhit_rate\t66.66%\npriced\t2\nprofit\t+0.40\nroi\t20.00\naverage_price\t0.93\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(
      run.out.find("\nskipped_lines\t1\nmonth\t2026-03\t2\t+0.40\t66.66%\nmonth\t2026-02\t1\t+0.00\t0%\n"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(Snapshot(home_), before);
  EXPECT_EQ(ReadFile(history_), HistoryText());
}

TEST_F(CommandLine, TheHistoryFileFollowsXdgDataHome) {
  const std::string elsewhere = folder_.File("elsewhere");
  fs::create_directories(elsewhere + "/qarnis");
  // An empty history there gives zero records, which shows the client read this file and not the
  // one in the home.
  WriteFile(elsewhere + "/qarnis/LTLiShiJiLu.txt", "");
  const Outcome run = RunClient(home_, {"--track-record"}, elsewhere);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 10), "records\t0\n");
}

TEST_F(CommandLine, AnUnreadableHistoryEndsWithOneAndAMessage) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing", [&] { fs::remove(history_); }, "No such file or directory"},
      {"a folder", [&] { fs::create_directory(history_); }, "not a regular file"},
      // A pipe with no writer would block a plain open for ever.
      {"a pipe", [&] { ::mkfifo(history_.c_str(), 0600); }, "not a regular file"},
      {"folder anyone may write to", [&] { fs::permissions(data_, fs::perms::all); }, "nothing was read"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty data folder, so the history file is already gone before the
    // case arranges its own.
    fs::remove_all(data_);
    fs::create_directories(data_);
    // Owner-only permissions, so only the last case's world-writable folder trips that check.
    fs::permissions(data_, fs::perms::owner_all);
    c.arrange();
    // The snapshot is taken after arranging, so a failed run must leave the arranged state as it
    // was.
    const auto before = Snapshot(home_);
    const Outcome run = RunClient(home_, {"--track-record"});
    // Every unreadable history ends with status 1, nothing on stdout, and a message giving the
    // reason.
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(Snapshot(home_), before) << c.name;
  }
}

TEST_F(CommandLine, AFreshHomeGetsNoFolders) {
  const std::string fresh = folder_.File("fresh");
  fs::create_directory(fresh);
  const Outcome run = RunClient(fresh, {"--track-record"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(fresh + "/.local/share/qarnis/LTLiShiJiLu.txt"), std::string::npos) << run.err;
  // On its way to failing, the client must not create the data folders in a fresh home.
  EXPECT_TRUE(fs::is_empty(fresh));
}

TEST_F(CommandLine, CsvWritesTheRecordsAndNeverTheHistoryFile) {
  const std::string csv = folder_.File("records.csv");
  Outcome run = RunClient(home_, {"--track-record", "--csv", csv});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(csv), tips::TrackRecordCsv(tips::ComputeTrackRecord(HistoryText())));
  // The CSV starts with a UTF-8 byte order mark, then the first column header.
  EXPECT_EQ(ReadFile(csv).rfind("\xEF\xBB\xBF推送时间,", 0), 0u);
  EXPECT_NE(run.out.find("records\t3\n"), std::string::npos);

  // The history file's own path and a roundabout path to it through ".." must both be refused as
  // CSV targets.
  for (const std::string& target : {history_, data_ + "/../qarnis/LTLiShiJiLu.txt"}) {
    run = RunClient(home_, {"--track-record", "--csv=" + target});
    EXPECT_EQ(run.status, 1) << target;
    EXPECT_NE(run.err.find("the history file itself"), std::string::npos) << run.err;
    // After each refused run the history stays byte for byte as written.
    EXPECT_EQ(ReadFile(history_), HistoryText());
  }
  // A CSV in a folder that does not exist cannot be written and gives status 1.
  run = RunClient(home_, {"--track-record", "--csv", folder_.File("no/such/folder.csv")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

TEST_F(CommandLine, HelpVersionAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // expected start of stdout
    const char* err;  // expected part of stderr
  };
  // Status 2 marks a mistake in the arguments, against 0 for help and version.
  const std::vector<Case> cases = {
      {{"--version"}, 0, "qarnis 1.005\n", ""},
      {{"--help"}, 0, "Usage: qarnis [--track-record", ""},
      {{"--track-record", "--help"}, 0, "Usage:", ""},
      {{"--track-record", "--bogus"}, 2, "", "unknown option --bogus"},
      {{"--track-record", "--csv"}, 2, "", "--csv needs a file name"},
      {{"--csv", "x.csv"}, 2, "", "--csv goes with --track-record"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunClient(home_, c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    // rfind from position 0 checks that stdout starts with the expected text; an empty expectation
    // always matches, as does an empty stderr part.
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << c.args.back() << ": " << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args.back() << ": " << run.err;
  }
}

}  // namespace
}  // namespace qarnis::app

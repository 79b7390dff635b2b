/*
 * Handles the terminal options before any window exists. If no argument is one of them, the caller
 * gets nothing back. Otherwise every argument is parsed here: help and version print and exit with
 * 0, a bad option exits with 2, and a failure while running the track record exits with 1. The
 * track record checks the data folder, reads the history file, computes the record, can write a
 * CSV, and then prints the report.
 */
#include "app/CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/ClientVersion.h"
#include "settings/FileIo.h"
#include "tips/TrackRecord.h"
#include "tips/TrackRecordText.h"

namespace qarnis::app {
namespace {

constexpr const char* kUsage =
    "Usage: qarnis [--track-record [--csv FILE] | --help | --version]\n"
    "\n"
    "Without options the client opens its window.\n"
    "  --track-record  print the track record of the local history file as key<TAB>value lines\n"
    "  --csv FILE      with --track-record: also write every record with its settlement to FILE\n"
    "                  (CSV in UTF-8 with a byte-order mark)\n"
    "  --help          print this help\n"
    "  --version       print the version\n";

// These names alone decide whether the command line is handled here; any argument starting with
// "--csv=" also counts.
bool IsOurs(const std::string& arg) {
  return arg == "--track-record" || arg == "--csv" || arg.rfind("--csv=", 0) == 0 || arg == "--help" ||
         arg == "-h" || arg == "--version";
}

// Prints the reason and then the usage text to err; 2 is the exit status for a misuse.
int UsageError(std::FILE* err, const std::string& what) {
  std::fprintf(err, "qarnis: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// The whole of a regular file; a FIFO or a device is refused rather than waited on.
bool ReadRegularFile(const std::string& path, std::string& content, std::string& error) {
  // O_NONBLOCK keeps open from blocking on a FIFO that has no writer; fstat then rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return false;
  }
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried, not reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// Compares device and inode, so another path or a hard link to the history file is caught. It is
// false if either stat fails, for example when the CSV file does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A new or regular file is replaced whole; anything else that exists (a pipe, /dev/stdout) is written to.
bool WriteCsv(const std::string& path, const std::string& csv) {
  struct stat st {};
  // A path that does not exist yet fails stat and is written atomically as a new file.
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
    return settings::WriteWholeFileAtomically(path, csv);
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < csv.size()) {
    const ssize_t n = ::write(fd, csv.data() + done, csv.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero or fails ends the loop; the size check below then reports the
    // failure.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return (::close(fd) == 0) && done == csv.size();
}

int TrackRecordCommand(const settings::ClientFolders& folders, unsigned owner, const std::string* csvPath,
                       std::FILE* out, std::FILE* err) {
  // Nothing is read unless the data folder is Usable.
  if (settings::CheckFolder(folders.data, owner) != settings::FolderTrust::Usable) {
    std::fprintf(err, "qarnis: %s belongs to another user or anyone may write to it; nothing was read\n",
                 folders.data.c_str());
    return 1;
  }
  const std::string history = settings::ClientEnvironment::PathsIn(folders).historyFile;
  std::string content;
  std::string error;
  if (!ReadRegularFile(history, content, error)) {
    std::fprintf(err, "qarnis: cannot read the history file %s: %s\n", history.c_str(), error.c_str());
    return 1;
  }
  const tips::TrackRecord record = tips::ComputeTrackRecord(std::move(content));
  if (csvPath != nullptr) {
    // The history is the only copy of what the server pushed; an export never takes its place.
    if (*csvPath == history || SameFile(*csvPath, history)) {
      std::fprintf(err, "qarnis: %s is the history file itself; nothing was written\n", csvPath->c_str());
      return 1;
    }
    if (!WriteCsv(*csvPath, tips::TrackRecordCsv(record))) {
      std::fprintf(err, "qarnis: cannot write %s: %s\n", csvPath->c_str(), std::strerror(errno));
      return 1;
    }
  }
  const std::string report = tips::TrackRecordReport(record);
  // The report is printed only after the CSV is written; a short write or a failed flush exits
  // with 1.
  if (std::fwrite(report.data(), 1, report.size(), out) != report.size() || std::fflush(out) != 0) {
    std::fprintf(err, "qarnis: cannot write the report: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& args,
                                  const settings::ClientFolders& folders, unsigned owner, std::FILE* out,
                                  std::FILE* err) {
  bool ours = false;
  // One of our options anywhere puts every argument under this parser. Example: "-style x --help"
  // stops at "-style" with "unknown option" and exit 2, before "--help" is reached.
  for (const std::string& arg : args) ours = ours || IsOurs(arg);
  if (!ours) return std::nullopt;

  bool trackRecord = false;
  std::optional<std::string> csv;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, out);
      return std::fflush(out) == 0 ? 0 : 1;
    }
    if (arg == "--version") {
      std::fprintf(out, "qarnis %s\n", settings::kClientVersion);
      return std::fflush(out) == 0 ? 0 : 1;
    }
    if (arg == "--track-record") {
      trackRecord = true;
    } else if (arg == "--csv" || arg.rfind("--csv=", 0) == 0) {
      if (arg == "--csv" && i + 1 >= args.size()) return UsageError(err, "--csv needs a file name");
      // Example: "--csv=out.csv" gives "out.csv" after the six-character prefix. "--csv=" alone
      // gives an empty name and a usage error. If --csv appears more than once, the last one wins.
      csv = arg == "--csv" ? args[++i] : arg.substr(6);
      if (csv->empty()) return UsageError(err, "--csv needs a file name");
    } else {
      return UsageError(err, "unknown option " + arg);
    }
  }
  // Only --csv without --track-record, or no option at all, ends here.
  if (!trackRecord) return UsageError(err, "--csv goes with --track-record");
  return TrackRecordCommand(folders, owner, csv ? &*csv : nullptr, out, err);
}

std::optional<int> RunCommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  // argv[0], the program's name, is skipped; the effective user id is the owner the data folder
  // must belong to.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RunCommandLine(args, settings::UserFolders(), ::geteuid(), stdout, stderr);
}

}  // namespace qarnis::app

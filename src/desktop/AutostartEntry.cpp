/*
 * Writes, reads and removes a user's XDG autostart desktop entry. ExecArgument escapes the program
 * for the Exec line and AutostartEntryText builds the whole file around it. An AutostartEntry
 * holds a file path and a program. Enable writes the text atomically after creating the folder,
 * Enabled reads the file back, and Disable unlinks it.
 */
#include "desktop/AutostartEntry.h"

#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "settings/ClientEnvironment.h"
#include "settings/FileIo.h"

namespace qarnis::desktop {
namespace {

// Any of these characters forces the Exec argument into double quotes.
bool IsReserved(char c) {
  static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
  return kReserved.find(c) != std::string::npos;
}

// Gives "/" when there is no slash or only a leading one: "/x.desktop" gives "/", and
// "/home/u/a/x.desktop" gives "/home/u/a".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::string AutostartFolder() { return settings::ConfigHome() + "/autostart"; }

std::string ExecArgument(const std::string& argument) {
  // An empty argument is quoted so it still shows as an argument: it becomes "" rather than
  // nothing.
  bool quote = argument.empty();
  for (char c : argument) quote = quote || IsReserved(c);
  // Inside quotes ", `, $ and \ take a backslash; then the value's own escaping doubles every backslash.
  // A percent sign is a field code unless doubled, quoted or not.
  std::string out;
  if (quote) out += '"';
  // Traced: a b\c is quoted for its blank, and its backslash gets two backslashes from the quoting
  // rule and two more from value escaping, giving "a b\\\\c". 50% stays unquoted and becomes 50%%.
  for (char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += "\\\\";
    if (c == '\\')
      out += "\\\\";
    else if (c == '%')
      out += "%%";
    else
      out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string AutostartEntryText(const std::string& program) {
  std::ostringstream text;
  text << "[Desktop Entry]\n"
       << "Type=Application\n"
       << "Name=Qarnis\n"
       << "Comment=Football tips, match history and live scores\n"
       << "Comment[zh_CN]=今日推介、历史记录与即时比分\n"
       << "Exec=" << ExecArgument(program) << "\n"
       << "Icon=io.qarnis.Qarnis\n"
       << "Terminal=false\n"
       << "X-GNOME-Autostart-enabled=true\n";
  return text.str();
}

AutostartEntry::AutostartEntry(std::string path, std::string program)
    : path_(std::move(path)), program_(std::move(program)) {}

AutostartEntry AutostartEntry::ForUser(const std::string& appId, const std::string& program) {
  return AutostartEntry(AutostartFolder() + "/" + appId + ".desktop", program);
}

// A missing or unreadable file counts as disabled. Otherwise only a line exactly "Hidden=true"
// disables the entry, after a trailing CR is stripped. Any other content leaves it enabled.
bool AutostartEntry::Enabled() const {
  std::string content;
  if (!settings::ReadWholeFile(path_, content)) return false;
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "Hidden=true") return false;
  }
  return true;
}

bool AutostartEntry::Enable() const {
  // No Exec line can carry a line break; such a path is refused rather than written broken.
  if (program_.empty() || HasControlCharacter(program_)) return false;
  // The folder is created first because the atomic write needs the target's folder to exist.
  if (!settings::EnsureFolder(FolderOf(path_))) return false;
  return settings::WriteWholeFileAtomically(path_, AutostartEntryText(program_));
}

// ENOENT also counts as success, so disabling twice returns true; any other unlink failure, such
// as a permission error, returns false.
bool AutostartEntry::Disable() const { return ::unlink(path_.c_str()) == 0 || errno == ENOENT; }

}  // namespace qarnis::desktop

/*
 * Whole-file read, atomic rewrite, folder creation and cleanup of leftover rewrite temporaries for
 * the local files. WriteWholeFileAtomically names its temporary with kTemporaryPrefix and the six
 * characters mkostemp fills in. IsTemporaryName recognises exactly that shape, so
 * RemoveStrayTemporaries deletes only what an interrupted rewrite can leave.
 */
#include "settings/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qarnis::settings {

bool ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Room for the whole file at once: a history file of many megabytes would otherwise be copied over and
  // over as the string grows.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read cut short by a signal is retried. Any other error empties content, so the caller
    // never sees part of a file.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      content.clear();
      return false;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteWholeFileAtomically(const std::string& path, const std::string& content) {
  // Takes the folder part including its slash: "/a/b.ini" gives "/a/". A path with no slash gives
  // "", because npos + 1 wraps to 0. Either way the temporary sits beside the target, so rename
  // stays within one folder.
  std::string slashFolder = path.substr(0, path.find_last_of('/') + 1);
  std::string temp = slashFolder + kTemporaryPrefix + "XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The file is flushed before rename, so the name never points at content not yet written out.
  // close is still called after an earlier failure.
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Searching from the second-last byte skips a trailing slash. For example, "/a/b/" finds the
  // slash at 2, so the parent is "/a". A slash at 0 (the root) is not recursed into.
  std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0) EnsureFolder(path.substr(0, slash));
  // EEXIST counts as success, covering a folder another process created between stat and mkdir.
  return ::mkdir(path.c_str(), S_IRWXU) == 0 || errno == EEXIST;
}

namespace {

bool IsTemporaryName(const char* name) {
  const std::size_t prefix = std::strlen(kTemporaryPrefix);
  if (std::strncmp(name, kTemporaryPrefix, prefix) != 0 || std::strlen(name) != prefix + 6) return false;
  for (const char* c = name + prefix; *c != '\0'; ++c) {
    const bool letterOrDigit =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

}  // namespace

int RemoveStrayTemporaries(const std::string& folder, unsigned owner) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const int fd = ::dirfd(dir);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat st {};
    // Links are not followed, so a symbolic link with a temporary's name is skipped rather than
    // judged by its target.
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != owner) continue;
    if (::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace qarnis::settings

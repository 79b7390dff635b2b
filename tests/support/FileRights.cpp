#include "FileRights.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarnis::testing {

namespace {

constexpr uid_t kNobody = 65534;

bool IsRoot() { return ::geteuid() == 0; }

// setfsuid reports the id in force before the call; an invalid id changes nothing, so -1 reads it.
uid_t CurrentFsUser() { return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))); }
gid_t CurrentFsGroup() { return static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))); }

}  // namespace

uid_t UnprivilegedUser() {
  if (!IsRoot()) return ::geteuid();
  const passwd* entry = ::getpwnam("nobody");
  return entry != nullptr ? entry->pw_uid : kNobody;
}

gid_t UnprivilegedGroup() {
  if (!IsRoot()) return ::getegid();
  const passwd* entry = ::getpwnam("nobody");
  return entry != nullptr ? entry->pw_gid : kNobody;
}

AsUnprivilegedUser::AsUnprivilegedUser()
    : previousUser_(CurrentFsUser()),
      previousGroup_(CurrentFsGroup()),
      user_(UnprivilegedUser()),
      group_(UnprivilegedGroup()) {
  // The group first: once the user id is not root's, the right to change the group id is gone too.
  ::setfsgid(group_);
  ::setfsuid(user_);
}

AsUnprivilegedUser::~AsUnprivilegedUser() {
  ::setfsuid(previousUser_);
  ::setfsgid(previousGroup_);
}

bool GiveToUnprivilegedUser(const std::string& path) {
  if (!IsRoot()) return true;
  return ::chown(path.c_str(), UnprivilegedUser(), UnprivilegedGroup()) == 0;
}

bool CanRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool CanMakeFileIn(const std::string& folder) {
  const std::string probe = folder + "/.probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace qarnis::testing

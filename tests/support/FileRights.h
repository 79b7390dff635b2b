#pragma once
// Root passes every permission check, so to root a folder that refuses writes or a file that refuses reads
// refuses nothing. While an AsUnprivilegedUser lives, the calling thread's file accesses are checked as those
// of the unprivileged user "nobody": its file-system user and group ids are that user's, and with them go
// root's rights to override modes. Only that thread is touched, so the rest of the test process (Qt, the
// sanitizers, other threads) runs on as before. Run by any other user the object changes nothing: the modes
// already apply to such a process. The thread keeps its supplementary groups: a test's files give their group
// no more than others.
#include <sys/types.h>

#include <string>

namespace qarnis::testing {

class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser();
  ~AsUnprivilegedUser();
  AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
  AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

  // The user and group the thread's file accesses are checked as meanwhile.
  uid_t User() const { return user_; }
  gid_t Group() const { return group_; }

 private:
  uid_t previousUser_;
  gid_t previousGroup_;
  uid_t user_;
  gid_t group_;
};

// The user and group an AsUnprivilegedUser acts as when the process runs as root: nobody's from the password
// database, 65534 without an entry. For any other process its own ids.
uid_t UnprivilegedUser();
gid_t UnprivilegedGroup();
// Gives `path` to that user, as the client's own files belong to the user who runs it; true when it is
// theirs.
bool GiveToUnprivilegedUser(const std::string& path);
// Whether the calling thread can open `path` for reading, or make a new file in `folder`, now.
bool CanRead(const std::string& path);
bool CanMakeFileIn(const std::string& folder);

}  // namespace qarnis::testing

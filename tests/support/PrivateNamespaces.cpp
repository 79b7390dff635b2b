/*
 * Gives root-only tests a network or mount namespace of their own. EnterPrivateNetwork and
 * EnterPrivateMounts move the calling process into a fresh namespace and return an empty string on
 * success or a reason otherwise. DroppedPort silences a TCP port with iptables rules for its
 * lifetime, and SmallDisk mounts a size-limited tmpfs that a test can fill, empty or make
 * read-only. Outside programs run through RunProgram, which waits for their exit status.
 */
#include "PrivateNamespaces.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace qarnis::testing {
namespace {

// A name containing a slash is used as given; otherwise the sbin folders are tried before the bin
// ones, PATH is not consulted, and a name found nowhere comes back unchanged.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return name;
}

std::string Why(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// Returns the program's exit status, or -1 when argv is empty, spawning fails or the program ended
// by a signal; its standard output goes to /dev/null, while its error output stays the test's.
int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  const std::string program = FindProgram(argv[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // Retried on EINTR so that a signal arriving during the wait does not lose the child's status.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string EnterPrivateNetwork() {
  if (::geteuid() != 0) return "a network namespace with packet-dropping rules needs root";
  // The new network namespace starts with only a loopback interface, and that one down.
  if (::unshare(CLONE_NEWNET) != 0) return Why("unshare(CLONE_NEWNET)");
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  // Reads the loopback flags, adds IFF_UP and writes them back; the comma expression runs the
  // second ioctl only when the first succeeded.
  const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0 &&
                  (ifr.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0);
  // Why reads errno here, before close can change it.
  const std::string why = up ? std::string() : Why("bringing up loopback");
  if (fd >= 0) ::close(fd);
  if (!why.empty()) return why;
  // Listing INPUT checks that iptables works in this namespace before any rule depends on it; -w
  // waits for the xtables lock instead of failing.
  if (RunProgram({"iptables", "-w", "-L", "INPUT", "-n"}) != 0) return "iptables does not run here";
  return {};
}

DroppedPort::DroppedPort(int port) : port_(port) {
  // On loopback every packet passes INPUT once: dropping both directions there silences the path.
  active_ = RunProgram(Rule("-I", "--dport")) == 0;
  active_ = RunProgram(Rule("-I", "--sport")) == 0 && active_;
}

DroppedPort::~DroppedPort() { Lift(); }

// `action` is -I, which inserts the rule at the head of INPUT, or -D, which deletes the matching
// rule.
std::vector<std::string> DroppedPort::Rule(const char* action, const char* direction) const {
  return {"iptables", "-w", action, "INPUT", "-p", "tcp", direction, std::to_string(port_), "-j", "DROP"};
}

// Removes both rules once; later calls, and the destructor after one, do nothing.
void DroppedPort::Lift() {
  if (!active_) return;
  RunProgram(Rule("-D", "--dport"));
  RunProgram(Rule("-D", "--sport"));
  active_ = false;
}

std::string EnterPrivateMounts() {
  if (::geteuid() != 0) return "a small disk of the test's own needs root";
  // The new mount namespace starts as a copy of the current one.
  if (::unshare(CLONE_NEWNS) != 0) return Why("unshare(CLONE_NEWNS)");
  // Without this, mounts made here would reach the machine's own namespace.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Why("making mounts private");
  return {};
}

// E.g. 64 kilobytes gives "size=64k,mode=0700"; mounted_ records whether the mount took, and only
// then does the destructor unmount it.
SmallDisk::SmallDisk(std::string folder, int kilobytes) : folder_(std::move(folder)), kilobytes_(kilobytes) {
  const std::string options = "size=" + std::to_string(kilobytes_) + "k,mode=0700";
  mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // A lazy unmount detaches the folder even while files in it are still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

// Appends to one filler file, so repeated calls add to it, and reports true when the writes
// stopped for lack of space.
bool SmallDisk::Fill() {
  const std::string path = folder_ + "/.filler";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string block(4096, 'x');
  // Whole blocks, then single bytes, until the disk takes no more.
  for (std::size_t size : {block.size(), std::size_t{1}}) {
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
  return errno == ENOSPC;
}

// Deleting the filler gives all its space back at once.
void SmallDisk::Free() { ::unlink((folder_ + "/.filler").c_str()); }

// Remounts with the same size options; passing false makes the disk writable again.
bool SmallDisk::RemountReadOnly(bool readOnly) {
  const std::string options = "size=" + std::to_string(kilobytes_) + "k,mode=0700";
  const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
  return ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, options.c_str()) == 0;
}

}  // namespace qarnis::testing

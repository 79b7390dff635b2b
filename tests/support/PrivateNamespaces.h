#pragma once
// Real faults for tests that run as root: a network of the process's own in which packets can be dropped,
// and a small disk of its own that can be filled or made read-only. Each Enter function moves the calling
// thread (and every thread and process it starts afterwards) into a new namespace, so call it from the
// test's main thread before the parts under test are started. Without root they give the reason why not,
// and the test skips.
#include <string>
#include <vector>

namespace qarnis::testing {

// Runs a program found on the PATH (or in /usr/sbin, /sbin) and returns its exit status, -1 when it could
// not run.
int RunProgram(const std::vector<std::string>& argv);

// A network namespace with the loopback interface up. Empty on success, else why not.
std::string EnterPrivateNetwork();

// Every TCP packet to or from `port` is dropped while the object lives or until Lift.
class DroppedPort {
 public:
  explicit DroppedPort(int port);
  ~DroppedPort();
  DroppedPort(const DroppedPort&) = delete;
  DroppedPort& operator=(const DroppedPort&) = delete;
  bool Active() const { return active_; }
  void Lift();

 private:
  std::vector<std::string> Rule(const char* action, const char* direction) const;
  int port_;
  bool active_ = false;
};

// A mount namespace whose mounts stay private to it. Empty on success, else why not.
std::string EnterPrivateMounts();

// A tmpfs of `kilobytes` mounted over `folder` (in the private mount namespace).
class SmallDisk {
 public:
  SmallDisk(std::string folder, int kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  // Takes every free byte with a filler file; Free removes it again.
  bool Fill();
  void Free();
  bool RemountReadOnly(bool readOnly);

 private:
  std::string folder_;
  int kilobytes_;
  bool mounted_ = false;
};

}  // namespace qarnis::testing

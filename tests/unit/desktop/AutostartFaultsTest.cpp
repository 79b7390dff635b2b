// The autostart entry on a file system that refuses: read-only, or full. Runs in a mount namespace of its
// own with a small tmpfs, so nothing outside the test sees the mounts.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "desktop/AutostartEntry.h"

namespace qarnis::desktop {
namespace {

using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;

// Set by main before RUN_ALL_TESTS. Both tests share this one tmpfs, so whatever one test leaves
// on it is still there for the other.
std::string g_mount;  // the tmpfs, mounted by main

bool Remount(bool readOnly) {
  // MS_REMOUNT changes the flags of the existing mount and keeps its files. Without MS_RDONLY the
  // mount becomes writable again. size=64k matches the size main mounted with.
  const unsigned long flags = MS_REMOUNT | (readOnly ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
  return ::mount("tmpfs", g_mount.c_str(), "tmpfs", flags, "size=64k") == 0;
}

int EntriesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  // Returns -1 when the folder cannot be opened, so a missing folder never reads as empty.
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++count;
  ::closedir(dir);
  return count;
}

TEST(AutostartFaults, AReadOnlyFolderRefusesBothWaysAndLeavesTheEntryAsItWas) {
  // The mount is made writable first, whatever state an earlier test left it in.
  ASSERT_TRUE(Remount(false)) << std::strerror(errno);
  const AutostartEntry entry(g_mount + "/autostart/io.qarnis.Qarnis.desktop", "qarnis");
  ASSERT_TRUE(entry.Enable());
  const std::string before = ReadFile(entry.Path());

  ASSERT_TRUE(Remount(true)) << std::strerror(errno);
  EXPECT_FALSE(entry.Disable()) << "a read-only folder keeps the file";
  EXPECT_TRUE(entry.Enabled());
  // Creating a new entry in the same read-only folder must fail as well, not only removing one.
  EXPECT_FALSE(AutostartEntry(g_mount + "/autostart/other.desktop", "qarnis").Enable());
  EXPECT_EQ(ReadFile(entry.Path()), before);

  ASSERT_TRUE(Remount(false)) << std::strerror(errno);
  // Once the mount is writable again the entry can be removed, which also leaves the folder empty
  // for the next test.
  EXPECT_TRUE(entry.Disable());
}

TEST(AutostartFaults, AFullFileSystemLeavesNoHalfEntryBehind) {
  ASSERT_TRUE(Remount(false)) << std::strerror(errno);
  const std::string folder = g_mount + "/full";
  // The folder is made while there is still room, so only the entry's own writes meet the full
  // disk.
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  {
    std::ofstream filler(g_mount + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Writes 4096-byte blocks until a write or a flush fails. The stream closes at the brace, and
    // the filler's bytes stay on the tmpfs until it is removed below.
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  const AutostartEntry entry(folder + "/io.qarnis.Qarnis.desktop", "qarnis");
  EXPECT_FALSE(entry.Enable());
  EXPECT_FALSE(entry.Enabled());
  // A count of 0 shows that Enable removed any temporary file it made, not just that the entry
  // itself is missing.
  EXPECT_EQ(EntriesIn(folder), 0) << "no entry and no temporary file";
  std::remove((g_mount + "/filler").c_str());
  EXPECT_TRUE(entry.Enable()) << "room again";
}

}  // namespace
}  // namespace qarnis::desktop

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The same value as kSkippedExitCode, ctest's skip code.
  constexpr int kSkipped = 77;
  if (::geteuid() != 0) {
    std::printf("SKIPPED: mounting a tmpfs in a mount namespace needs root\n");
    return kSkipped;
  }
  // Marking / recursively private after unshare keeps the tmpfs mounted later from propagating out
  // of this namespace.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    std::printf("SKIPPED: no mount namespace here (%s)\n", std::strerror(errno));
    return kSkipped;
  }
  // The tmpfs goes on a subfolder of this temporary folder, and unshare already happened above, so
  // the mount stays inside the namespace.
  qarnis::testing::TempFolder folder;
  qarnis::desktop::g_mount = folder.Path() + "/fs";
  if (::mkdir(qarnis::desktop::g_mount.c_str(), 0700) != 0 ||
      ::mount("tmpfs", qarnis::desktop::g_mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
    std::printf("SKIPPED: cannot mount a tmpfs (%s)\n", std::strerror(errno));
    return kSkipped;
  }
  // The tmpfs stays mounted through all tests and is unmounted only after the run, even when a
  // test fails an ASSERT.
  const int status = RUN_ALL_TESTS();
  ::umount(qarnis::desktop::g_mount.c_str());
  return status;
}

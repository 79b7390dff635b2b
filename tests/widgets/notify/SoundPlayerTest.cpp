// The chime player against a real sound server: a PulseAudio daemon of the test's own with one null sink, on
// a socket in a temporary folder, and against no server at all. Qt reads the sound server once per process,
// so each case runs as a ctest entry of its own (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "QtWaitUntil.h"
#include "TempFolder.h"
#include "ToolProcess.h"
#include "notify/QtSoundPlayer.h"

namespace {

using qarnis::notify::QtSoundPlayer;
using qarnis::testing::QtWaitUntil;
using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;
using qarnis::testing::ToolProcess;
using qarnis::testing::WaitUntil;

constexpr const char* kSoundServer = "/usr/bin/pulseaudio";
constexpr const char* kRecorder = "/usr/bin/parec";

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The daemon with nothing but a null sink and its socket, its state in `folder`; this process's sound clients
// are pointed at it.
class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const TempFolder& folder) : socket_(folder.File("native")) {
    ::setenv("HOME", folder.Path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    ::setenv("PULSE_SERVER", Address().c_str(), 1);
    // No session bus: the daemon would otherwise start one of its own on a desktop and leave it running.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder.File("no-bus")).c_str(), 1);
    server_ = std::make_unique<ToolProcess>(
        kSoundServer,
        std::vector<std::string>{"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1",
                                 "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
                                 "--log-level=error", "--load=module-null-sink sink_name=qarnis_test",
                                 "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_});
  }
  std::string Address() const { return "unix:" + socket_; }
  ::testing::AssertionResult Listening() const {
    return WaitUntil([&] { return Exists(socket_); }, "the sound server's socket " + socket_);
  }
  // Records what the sink plays, as 16-bit samples, into `file`; the sink plays silence while nothing rings.
  // A small buffer makes the recorder write as the sink plays rather than in seconds-long blocks.
  ::testing::AssertionResult Record(const std::string& file) {
    recorder_ = std::make_unique<ToolProcess>(
        kRecorder, std::vector<std::string>{"--raw", "--latency=4096", "--format=s16le",
                                            "--device=qarnis_test.monitor", "--server=" + Address(), file});
    return WaitUntil([&] { return !ReadFile(file).empty(); }, "the recorder's first samples");
  }

 private:
  std::string socket_;
  std::unique_ptr<ToolProcess> server_;
  std::unique_ptr<ToolProcess> recorder_;
};

bool HoldsSound(const std::string& samples) {
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (samples[i] != 0 || samples[i + 1] != 0) return true;
  }
  return false;
}

TEST(QtSoundPlayer, WithoutASoundServerNothingIsBuiltAndEveryCallReturns) {
  const TempFolder folder;
  ::setenv("PULSE_SERVER", ("unix:" + folder.File("nobody-listens")).c_str(), 1);
  if (!QMediaDevices::defaultAudioOutput().isNull()) GTEST_SKIP() << "a sound server answers in this process";
  QtSoundPlayer player;
  for (int i = 0; i < 3; ++i) player.PlayNotification();
  EXPECT_EQ(player.findChild<QSoundEffect*>(), nullptr) << "no sound effect without an output";
}

TEST(QtSoundPlayer, WithASoundServerTheChimeReachesItAndTheCallReturnsWhileItRings) {
  for (const char* program : {kSoundServer, kRecorder}) {
    if (!Exists(program)) GTEST_SKIP() << program << " is not installed";
  }
  const TempFolder folder;
  PrivateSoundServer server(folder);
  ASSERT_TRUE(server.Listening());
  ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull()) << "Qt sees the null sink";
  const std::string recording = folder.File("played.raw");
  ASSERT_TRUE(server.Record(recording));
  ASSERT_FALSE(HoldsSound(ReadFile(recording)));

  QtSoundPlayer player;
  player.PlayNotification();
  auto* effect = player.findChild<QSoundEffect*>();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->source(), qarnis::notify::NotificationClipUrl());
  EXPECT_TRUE(effect->isPlaying()) << "the call waits for nothing: the chime is still to ring";
  // A second announcement while it rings starts it over with the same effect, never a second voice.
  player.PlayNotification();
  EXPECT_EQ(player.findChildren<QSoundEffect*>().size(), 1);
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_TRUE(
      QtWaitUntil([&] { return HoldsSound(ReadFile(recording)); }, "the chime to reach the sound server"));
}

}  // namespace

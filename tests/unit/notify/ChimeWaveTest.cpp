/*
 * Tests the WAV clip built by MakeChimeWav. The tests check its 44-byte RIFF header, the sample
 * levels, that it starts and ends without a click, that it decays, and that it uses both channels.
 * Samples are read back as little-endian stereo 16-bit frames. The last test runs the
 * qarnis_make_chime tool twice, as separate processes, and requires each file it writes to match
 * the library's bytes exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChimeWave.h"
#include "TempFolder.h"
#include "ToolProcess.h"
#include "WaitUntil.h"

namespace {

using qarnis::chime::MakeChimeWav;
using qarnis::testing::ReadFile;
using qarnis::testing::TempFolder;
using qarnis::testing::ToolPath;
using qarnis::testing::ToolProcess;
using qarnis::testing::WaitUntil;

// Reads a little-endian unsigned value of 1 to 4 bytes, starting with the highest byte. For
// example, bytes 0x11, 0x2B at offset 24 give 0x2B11 = 11025. Reading past the end throws, through
// vector::at.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

struct Frame {
  int left;
  int right;
};

// Skips the 44-byte header and reads each 4-byte frame as left and right samples. The cast to
// int16_t restores each sample's sign, and a partial frame at the end is ignored.
std::vector<Frame> Frames(const std::vector<std::uint8_t>& wav) {
  std::vector<Frame> frames;
  for (std::size_t at = 44; at + 4 <= wav.size(); at += 4) {
    frames.push_back(
        {static_cast<std::int16_t>(Le(wav, at, 2)), static_cast<std::int16_t>(Le(wav, at + 2, 2))});
  }
  return frames;
}

// The 50044 bytes are a 44-byte header plus 50000 data bytes. The RIFF size is the file size less
// 8, or 50036. The byte rate is 11025 * 2 channels * 2 bytes = 44100, and block align is 4.
TEST(ChimeWave, RiffHeaderDescribesStereo16BitPcmAt11025) {
  const auto wav = MakeChimeWav();
  ASSERT_EQ(wav.size(), 50044u);
  struct Tag {
    std::size_t at;
    const char* text;
  };
  for (const Tag& tag : {Tag{0, "RIFF"}, Tag{8, "WAVE"}, Tag{12, "fmt "}, Tag{36, "data"}}) {
    EXPECT_EQ(std::string(wav.begin() + tag.at, wav.begin() + tag.at + 4), tag.text) << "at " << tag.at;
  }
  struct Field {
    std::size_t at;
    int bytes;
    std::uint32_t expected;
    const char* what;
  };
  const std::vector<Field> fields = {
      {4, 4, 50036, "RIFF size"}, {16, 4, 16, "fmt size"},       {20, 2, 1, "PCM"},
      {22, 2, 2, "channels"},     {24, 4, 11025, "sample rate"}, {28, 4, 44100, "byte rate"},
      {32, 2, 4, "block align"},  {34, 2, 16, "bits"},           {40, 4, 50000, "data size"},
  };
  for (const Field& f : fields) EXPECT_EQ(Le(wav, f.at, f.bytes), f.expected) << f.what;
}

// 50000 data bytes / 4 = 12500 frames. The peak must lie above 10922 and below 24575. The 22
// frames checked last just under 2 ms at 11025 Hz.
TEST(ChimeWave, IsAudibleUnclippedAndStartsAndEndsInSilence) {
  const auto frames = Frames(MakeChimeWav());
  ASSERT_EQ(frames.size(), 12500u);
  int peak = 0;
  for (const Frame& f : frames) peak = std::max({peak, std::abs(f.left), std::abs(f.right)});
  EXPECT_GT(peak, 32767 / 3) << "too quiet to notice";
  EXPECT_LT(peak, 32767 * 3 / 4) << "leaves no headroom";

  EXPECT_EQ(frames.front().left, 0);
  EXPECT_EQ(frames.front().right, 0);
  // A soft attack: the first 2 ms stay well below the peak, so the clip does not click in.
  for (std::size_t i = 0; i < 22; ++i) EXPECT_LT(std::abs(frames[i].left), peak / 4) << "frame " << i;
  // The clip ends at silence, so stopping after the last frame does not click either.
  for (std::size_t i = frames.size() - 10; i < frames.size(); ++i) {
    EXPECT_LT(std::abs(frames[i].left), 200) << "frame " << i;
    EXPECT_LT(std::abs(frames[i].right), 200) << "frame " << i;
  }
}

// Frames 1500 to 4000 lie at about 0.14 to 0.36 s and frames 9000 to 11000 at about 0.82 to 1.0 s.
// The early peak must be more than twice the late one.
TEST(ChimeWave, DecaysAndUsesBothChannels) {
  const auto frames = Frames(MakeChimeWav());
  auto loudest = [&](std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
      peak = std::max({peak, std::abs(frames[i].left), std::abs(frames[i].right)});
    return peak;
  };
  EXPECT_GT(loudest(1500, 4000), 2 * loudest(9000, 11000)) << "a chime rings out rather than holding";
  int differing = 0;
  for (const Frame& f : frames) differing += f.left != f.right ? 1 : 0;
  EXPECT_GT(differing, 1000) << "two channels carrying the same samples";
}

// The build runs the generator program and embeds what it writes: two runs, each a process of its own, must
// write the same bytes, and those the library gives, or two builds of one source would differ.
TEST(ChimeWave, EveryRunOfTheGeneratorWritesTheSameClip) {
  const TempFolder folder;
  const auto made = MakeChimeWav();
  for (const char* name : {"first.wav", "second.wav"}) {
    // Each run writes its own file in the temporary folder. The test waits for the process to end
    // and requires exit status 0 before comparing the file's bytes with the library's clip.
    ToolProcess generator(ToolPath("qarnis_make_chime"), {folder.File(name)});
    ASSERT_TRUE(
        WaitUntil([&] { return !generator.Running(); }, std::string("the generator to write ") + name));
    ASSERT_EQ(generator.LastStatus(), 0) << name;
    EXPECT_TRUE(ReadFile(folder.File(name)) == std::string(made.begin(), made.end())) << name;
  }
}

}  // namespace

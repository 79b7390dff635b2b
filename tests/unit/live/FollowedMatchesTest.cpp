#include "live/FollowedMatches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempFolder.h"

namespace qarnis::live {
namespace {

constexpr long long kDay = FollowedMatches::kForgetAfterSeconds;
constexpr long long kNow = 1700000000;

class FollowedMatchesTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  std::string path = folder.File("LTGuanZhu.txt");
};

TEST_F(FollowedMatchesTest, RoundTripsThroughItsFile) {
  {
    FollowedMatches followed(path);
    followed.Load();
    EXPECT_EQ(followed.Size(), 0u);  // no file yet
    EXPECT_TRUE(followed.Follow("1101107", kNow));
    EXPECT_TRUE(followed.Follow("1125117", kNow + 5));
    EXPECT_TRUE(followed.Follow("900", kNow + 9));
    EXPECT_TRUE(followed.Unfollow("900"));
  }
  EXPECT_EQ(testing::ReadFile(path), "1101107\t1700000000\n1125117\t1700000005\n");
  FollowedMatches again(path);
  again.Load();
  EXPECT_EQ(again.Ids(), (std::vector<std::string>{"1101107", "1125117"}));
  EXPECT_TRUE(again.Contains("1125117"));
  EXPECT_FALSE(again.Contains("900"));
}

TEST_F(FollowedMatchesTest, ADamagedFileKeepsItsGoodLinesOnly) {
  std::string content =
      "1101107\t1700000000\r\n"                       // CRLF is fine
      "no-tab-here\n"                                 // no last-seen field
      "12\tx\n"                                       // not a time
      "\t1700000000\n"                                // no id
      "a b\t1700000000\n"                             // a space in the id
      "\xB1\xC8\t1700000000\n"                        // not ASCII
      "7\t1\t2\n"                                     // a field too many
      "8\t1700000000000000000000\n"                   // a time far too long
      "1101107\t1700000100\n";                        // the later line of a repeated id wins
  content += std::string("\0\0\0garbage\xFF\n", 12);  // zero bytes and a stray byte
  content += std::string(100, 'y') + "\t5\n";         // an id too long
  content += "55\t1700000000";                        // a last line without its line end
  testing::WriteFile(path, content);
  FollowedMatches followed(path);
  followed.Load();
  EXPECT_EQ(followed.Ids(), (std::vector<std::string>{"1101107", "55"}));
  // The next write leaves a clean file.
  EXPECT_TRUE(followed.Follow("66", kNow));
  EXPECT_EQ(testing::ReadFile(path), "1101107\t1700000100\n55\t1700000000\n66\t1700000000\n");
}

TEST_F(FollowedMatchesTest, BinaryGarbageAndOversizedFilesFollowNothingWithoutFailing) {
  std::string garbage(FollowedMatches::kMaxFileBytes * 3, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) % 251);
  testing::WriteFile(path, garbage);
  FollowedMatches followed(path);
  followed.Load();
  EXPECT_EQ(followed.Size(), 0u);

  // Far more lines than the store keeps: it stops at its limit.
  std::string many;
  for (std::size_t i = 0; i < FollowedMatches::kMaxIds + 50; ++i) many += std::to_string(i) + "\t1\n";
  testing::WriteFile(path, many);
  followed.Load();
  EXPECT_EQ(followed.Size(), FollowedMatches::kMaxIds);
  EXPECT_FALSE(followed.Follow("one-too-many", kNow));
}

TEST_F(FollowedMatchesTest, IdsUnseenForADayAreDropped) {
  FollowedMatches followed(path);
  followed.Load();
  ASSERT_TRUE(followed.Follow("1", kNow));
  ASSERT_TRUE(followed.Follow("2", kNow));
  followed.Seen("2", kNow + kDay - 10);
  followed.Seen("3", kNow + kDay);                   // not followed: ignored
  EXPECT_TRUE(followed.Prune(kNow + kDay).empty());  // exactly a day is not more than a day
  EXPECT_EQ(followed.Prune(kNow + kDay + 1), (std::vector<std::string>{"1"}));
  EXPECT_EQ(followed.Ids(), (std::vector<std::string>{"2"}));
  // The drop and the later sighting reached the file.
  FollowedMatches reread(path);
  reread.Load();
  EXPECT_EQ(reread.Ids(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(testing::ReadFile(path), "2\t" + std::to_string(kNow + kDay - 10) + "\n");
}

TEST_F(FollowedMatchesTest, SightingsAreWrittenAtMostHourlyAndOnFlush) {
  FollowedMatches followed(path);
  followed.Load();
  ASSERT_TRUE(followed.Follow("1", kNow));
  followed.Seen("1", kNow + 60);
  followed.Prune(kNow + 60);
  EXPECT_EQ(testing::ReadFile(path), "1\t1700000000\n");  // a minute later: not worth a write
  followed.Seen("1", kNow + FollowedMatches::kSeenWriteSeconds);
  followed.Prune(kNow + FollowedMatches::kSeenWriteSeconds);
  EXPECT_EQ(testing::ReadFile(path),
            "1\t" + std::to_string(kNow + FollowedMatches::kSeenWriteSeconds) + "\n");
  followed.Seen("1", kNow + FollowedMatches::kSeenWriteSeconds + 7);
  followed.Flush();
  EXPECT_EQ(testing::ReadFile(path),
            "1\t" + std::to_string(kNow + FollowedMatches::kSeenWriteSeconds + 7) + "\n");
}

TEST_F(FollowedMatchesTest, AFailedWriteChangesNothing) {
  FollowedMatches followed(folder.File("missing/LTGuanZhu.txt"));
  followed.Load();
  EXPECT_FALSE(followed.Follow("1", kNow));
  EXPECT_FALSE(followed.Contains("1"));
  for (const char* bad : {"", "a b", "a\tb", "a\nb"}) EXPECT_FALSE(followed.Follow(bad, kNow)) << bad;

  FollowedMatches kept(path);
  kept.Load();
  ASSERT_TRUE(kept.Follow("1", kNow));
  ::chmod(folder.Path().c_str(), 0500);  // the folder refuses the temporary file
  const bool refused = !kept.Unfollow("1");
  ::chmod(folder.Path().c_str(), 0700);
  if (refused) {
    EXPECT_TRUE(kept.Contains("1"));
  }  // root may write anyway; then there is nothing to check
  EXPECT_EQ(testing::ReadFile(path), refused ? "1\t1700000000\n" : "");
}

}  // namespace
}  // namespace qarnis::live

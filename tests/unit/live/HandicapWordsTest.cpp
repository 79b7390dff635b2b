#include "live/HandicapWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/GbkText.h"

namespace qarnis::live {
namespace {

struct WordsCase {
  const char* input;
  const char* handicap;   // UTF-8
  const char* overUnder;  // UTF-8
};

class HandicapWordsTest : public ::testing::TestWithParam<WordsCase> {};

TEST_P(HandicapWordsTest, GivesTheWordsOfTheLine) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(text::GbkToUtf8(Goal2GoalCn(c.input)), c.handicap) << "input '" << c.input << "'";
  EXPECT_EQ(text::GbkToUtf8(Goal2GoalCn2(c.input)), c.overUnder) << "input '" << c.input << "'";
}

INSTANTIATE_TEST_SUITE_P(
    WorkedResults, HandicapWordsTest,
    ::testing::Values(WordsCase{"0", "平手", ""}, WordsCase{"0.25", "平/半", "0/0.5"},
                      WordsCase{"0.75", "半/一", "0.5/1"}, WordsCase{"1.5", "球半", "1.5"},
                      WordsCase{"2.75", "两球半/三", "2.5/3"}, WordsCase{"-0.25", "受平/半", ""},
                      WordsCase{"-0.1", "受平手", "0"}, WordsCase{"0.3", "平/半", "0/0.5"},
                      WordsCase{"10", "十球", "10"}, WordsCase{"-10", "受十球", ""},
                      WordsCase{"10.25", "10.25球", "10/10.5"}, WordsCase{"-10.5", "-10.5球", ""},
                      WordsCase{"14", "14球", "14"}, WordsCase{"14.5", "14.5球", "14.5球"},
                      WordsCase{"", "", ""}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, HandicapWordsTest,
    ::testing::Values(
        // The irregular entries of the words table.
        WordsCase{"3.75", "三球半/四球", "3.5/4"}, WordsCase{"4.75", "四球半/五", "4.5/5"},
        WordsCase{"2", "两球", "2"}, WordsCase{"2.25", "两/两球半", "2/2.5"},
        WordsCase{"9.75", "九球半/十", "9.5/10"},
        // Between the quarter steps a line falls to the step nearer zero.
        WordsCase{"1.6", "球半", "1.5"}, WordsCase{"-1.6", "受球半", ""},
        // The bounds are exclusive; the ball form writes the value, not the input's digits.
        WordsCase{"-10.25", "-10.25球", ""}, WordsCase{"10.50", "10.5球", "10.5"},
        WordsCase{"12.0", "12球", "12"}, WordsCase{"14.25", "14.25球", "14.25球"},
        WordsCase{"13.75", "13.75球", "13.5/14"}, WordsCase{"-0", "平手", ""}, WordsCase{"0.00", "平手", ""},
        WordsCase{"-0.24", "受平手", "0"},
        WordsCase{"123456789012345678901234567890", "123456789012345677877719597056球",
                  "123456789012345677877719597056球"},
        // Anything but a plain decimal number is no line at all.
        WordsCase{"abc", "", ""}, WordsCase{"+1", "", ""}, WordsCase{"1e2", "", ""}, WordsCase{".5", "", ""},
        WordsCase{"5.", "", ""}, WordsCase{"-", "", ""}, WordsCase{"1.5x", "", ""}, WordsCase{"1,5", "", ""},
        WordsCase{"0x10", "", ""}, WordsCase{"1..5", "", ""}));

// Every entry of the words table, as the table lists it: a line and its words, and the same line given to the
// far side ("受" and the words of the positive line).
TEST(HandicapWordsTable, EveryLineFromZeroToTenHasItsWords) {
  struct Entry {
    const char* line;
    const char* words;  // UTF-8
  };
  const std::vector<Entry> table = {
      {"0", "平手"},  {"0.25", "平/半"},     {"0.5", "半球"},   {"0.75", "半/一"},
      {"1", "一球"},  {"1.25", "一/球半"},   {"1.5", "球半"},   {"1.75", "球半/两"},
      {"2", "两球"},  {"2.25", "两/两球半"}, {"2.5", "两球半"}, {"2.75", "两球半/三"},
      {"3", "三球"},  {"3.25", "三/三球半"}, {"3.5", "三球半"}, {"3.75", "三球半/四球"},
      {"4", "四球"},  {"4.25", "四/四球半"}, {"4.5", "四球半"}, {"4.75", "四球半/五"},
      {"5", "五球"},  {"5.25", "五/五球半"}, {"5.5", "五球半"}, {"5.75", "五球半/六"},
      {"6", "六球"},  {"6.25", "六/六球半"}, {"6.5", "六球半"}, {"6.75", "六球半/七"},
      {"7", "七球"},  {"7.25", "七/七球半"}, {"7.5", "七球半"}, {"7.75", "七球半/八"},
      {"8", "八球"},  {"8.25", "八/八球半"}, {"8.5", "八球半"}, {"8.75", "八球半/九"},
      {"9", "九球"},  {"9.25", "九/九球半"}, {"9.5", "九球半"}, {"9.75", "九球半/十"},
      {"10", "十球"},
  };
  ASSERT_EQ(table.size(), 41u);
  for (const Entry& e : table) {
    EXPECT_EQ(text::GbkToUtf8(Goal2GoalCn(e.line)), e.words) << "line " << e.line;
    if (std::string(e.line) != "0") {
      EXPECT_EQ(text::GbkToUtf8(Goal2GoalCn(std::string("-") + e.line)), std::string("受") + e.words)
          << "line -" << e.line;
    }
  }
}

// The over/under entries follow one rule over the quarter steps up to 14: a, a/a.5, a.5, a.5/a+1.
TEST(HandicapWordsTable, EveryOverUnderLineUpToFourteenFollowsTheQuarterRule) {
  const char* const kQuarters[] = {"", ".25", ".5", ".75"};
  for (int i = 1; i <= 56; ++i) {
    const int a = i / 4;
    const std::string whole = std::to_string(a);
    const std::string expected[] = {whole, whole + "/" + whole + ".5", whole + ".5",
                                    whole + ".5/" + std::to_string(a + 1)};
    const std::string line = whole + kQuarters[i % 4];
    EXPECT_EQ(text::GbkToUtf8(Goal2GoalCn2(line)), expected[i % 4]) << "line " << line;
  }
}

}  // namespace
}  // namespace qarnis::live

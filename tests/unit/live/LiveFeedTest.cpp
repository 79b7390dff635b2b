/*
 * Tests how the live feed is parsed and joined. Odds items are cut out of the odds body and
 * matched by id to '^'-separated rows of the GBK match body; each join either builds a LiveMatch
 * or is skipped. Marker and id searches must not start on the second byte of a two-byte GBK
 * character. Each join case is also run through the one-pass BuildLiveMatches, whose result must
 * equal the item-by-item oracle. The inputs are small hand-built cases, a recorded capture and
 * seeded random bodies.
 */
#include "live/LiveFeed.h"

#include <gtest/gtest.h>

#include <random>

#include "LiveJoinOracle.h"
#include "TempFolder.h"
#include "ToolProcess.h"
#include "text/GbkText.h"

namespace qarnis::live {
namespace {

// Converts UTF-8 literals to GBK so that expectations use the same bytes as the feed.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

// An odds item of `count` fields: the id, then the fields the client reads, then fillers.
std::string OddsItem(const std::string& id, int count = 17) {
  // Field f of the item is fields[f]. Index 0 is unused because the id takes that place, and
  // fields past 12 are "0". With the default count of 17, the id is followed by 16 comma-separated
  // fields.
  const char* fields[] = {"",     "3",    "0.75", "0.90", "0.96", "x",   "2.10",
                          "3.20", "3.40", "x",    "2.5",  "0.85", "1.01"};
  std::string item = id;
  for (int f = 1; f < count; ++f) {
    item += ',';
    item += f < 13 ? fields[f] : "0";
  }
  return item;
}

// A match row of `count` fields after the id, inside double quotes.
std::string MatchRow(const std::string& id, int count = 16, const std::string& firstTeam = "Home") {
  // Field f after the id is fields[f], with "x" past 15, and fields are joined by '^'. With count
  // 16 the row holds the id plus 15 fields, the first team sits in field 5, and a closing quote
  // ends the row.
  std::string row = "\"" + id;
  const std::string fields[] = {"",     "#c", "League", "l2",    "l3",   firstTeam, "t2", "t3",
                                "Away", "a2", "a3",     "19:30", "date", "3",       "2",  "1"};
  for (int f = 1; f < count; ++f) row += "^" + (f < 16 ? fields[f] : std::string("x"));
  return row + "\"";
}

// When either marker is missing the result is empty, not the rest of the text. In the last case,
// 0x5B follows the lead byte 0xB0 and belongs to that character, so only the later "[y]" counts.
TEST(TextBetweenTest, TakesTheTextAfterTheFirstLeftMarker) {
  struct Case {
    std::string text, left, right, expected;
  } cases[] = {
      {"a[x]b[y]", "[", "]", "x"},
      {"a[x", "[", "]", ""},
      {"ax]b", "[", "]", ""},
      {"", "[", "]", ""},
      {"[]", "[", "]", ""},
      {"id12^a\"id12^b\"", "id12", "\"", "^a"},
      // The right marker is searched after the whole left marker.
      {"<m>x</m>", "<m>", "</m>", "x"},
      // A marker byte inside a two-byte character is no marker.
      {"\xB0\x5B"
       "x[y]",
       "[", "]", "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextBetween(c.text, c.left, c.right), c.expected) << c.text;
}

// The name ends at the first '<', so a value that starts with markup gives an empty name.
TEST(TeamNameTest, CutsMarkUpAfterTheName) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {G("奇芬<font color=#880000>(中)</font>"), G("奇芬")},
      {G("北京国安"), G("北京国安")},
      {"<b>x</b>", ""},
      {"", ""},
      {"Team A", "Team A"},
  };
  for (const Case& c : cases) EXPECT_EQ(TeamName(c.in), c.out);
}

// Items are read in order between "<m>" and "</m>". A second "<m>" inside an item stays part of
// its text, a stray "</m>" before or between items is passed over, and an item with no closing tag
// ends the list.
TEST(ExtractOddsItemsTest, ItemsInBodyOrder) {
  struct Case {
    std::string body;
    std::vector<std::string> items;
  } cases[] = {
      {"<c><m>1,a</m><m>2,b</m></c>", {"1,a", "2,b"}},
      {"<m>1</m><m>2", {"1"}},  // an unterminated item ends the list
      {"<m>1<m>2</m>", {"1<m>2"}},
      {"</m><m>1</m>", {"1"}},
      {"<m></m>", {""}},
      {"no items", {}},
      {"", {}},
      {"<m>a</m>junk</m><m>b</m>", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractOddsItems(c.body), c.items) << c.body;
}

// Both ASCII spaces and the GBK full-width space "\xA1\xA1" are removed, stepping character by
// character.
TEST(RemoveSpacesTest, RemovesAsciiAndFullWidthSpaces) {
  EXPECT_EQ(RemoveSpaces(" 1 ,0.\xA1\xA1"
                         "5 "),
            "1,0.5");
  // "\xB0\xA1" is one character whose second byte is not a full-width space's start.
  EXPECT_EQ(RemoveSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
}

// One join case: the odds item, the match body, and whether the join is expected to produce a
// LiveMatch.
struct BuildCase {
  const char* name;
  std::string item;
  std::string body;
  bool joins;
};

class BuildLiveMatchTest : public ::testing::TestWithParam<BuildCase> {};

// Each case is checked against both joins: the one-pass result must be empty when the plain join
// skips, and equal to it when the plain join succeeds.
TEST_P(BuildLiveMatchTest, JoinsOrSkips) {
  const BuildCase& c = GetParam();
  const auto plain = BuildLiveMatch(c.item, c.body);
  EXPECT_EQ(plain.has_value(), c.joins);
  // The one-pass join must agree on every case.
  const std::vector<LiveMatch> fast = BuildLiveMatches({c.item}, c.body);
  ASSERT_EQ(fast.size(), c.joins ? 1u : 0u);
  if (plain) {
    EXPECT_EQ(fast[0], *plain);
  }
}

// The cases set the join thresholds. An odds item needs 17 fields, and a trailing comma does not
// count as one. A match row needs the id plus 15 fields. An empty id joins at the start of the
// body. A 5000-byte value in a field that is read stops the join, while one placed after field 19
// does not.
INSTANTIATE_TEST_SUITE_P(
    FieldCounts, BuildLiveMatchTest,
    ::testing::Values(
        BuildCase{"SeventeenOddsFields", OddsItem("501"), MatchRow("501"), true},
        BuildCase{"SixteenOddsFields", OddsItem("501", 16), MatchRow("501"), false},
        BuildCase{"TrailingCommaIsNoField", OddsItem("501", 16) + ",", MatchRow("501"), false},
        BuildCase{"SixteenMatchFields", OddsItem("501"), MatchRow("501", 16), true},
        BuildCase{"FifteenMatchFields", OddsItem("501"), MatchRow("501", 15), false},
        BuildCase{"IdMissingFromMatchBody", OddsItem("501"), MatchRow("777"), false},
        BuildCase{"NoQuoteAfterId", OddsItem("501"), "501^a^b^c^d^e^f^g^h^i^j^k^l^m^n^o^p", false},
        BuildCase{"EmptyMatchBody", OddsItem("501"), "", false},
        BuildCase{"EmptyItem", "", MatchRow("501"), false},
        BuildCase{"EmptyIdTakesBodyStart", OddsItem(""), "^1^2^3^4^5^6^7^8^9^0^1^2^3^4^5\"", true},
        // The fields read (0 to 19) of a real row are short; a row far longer there is no row.
        BuildCase{"LongFieldsRead", OddsItem("501"), MatchRow("501", 16, std::string(5000, 'x')), false},
        BuildCase{"LongFieldNotRead", OddsItem("501"),
                  MatchRow("501", 16).insert(MatchRow("501", 16).size() - 1,
                                             "^16^17^18^19^" + std::string(5000, 'x')),
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The odds item has leading spaces, a space inside "0.7 5" and a full-width space inside "2.5",
// and all of them are dropped before the values are read. The team name is cut at its font markup,
// while spaces in the away team's name are kept. Column 0 stays empty because the match has not
// been numbered in a LiveRows table.
TEST(BuildLiveMatchTest, FillsEveryFieldFromItsSource) {
  const std::string item =
      "  9001,3,0.7 5, 0.90,0.96,x,2.10,3.20,3.40,x,2.\xA1\xA1"
      "5,0.85,1.01,0,0,0,0";
  const std::string body = "var A;\r\nA[1]=\"9001^#c^" +
                           G("英超^英超^ENG^奇芬<font color=#880000>(中)</font>") +
                           "^t2^t3^Real Madrid C.F.^a2^a3^19:30^date^3^^^x\".split('^');";
  const auto m = BuildLiveMatch(item, body);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->matchId, "9001");
  EXPECT_EQ(m->league, G("英超"));
  EXPECT_EQ(m->firstTeam, G("奇芬"));
  EXPECT_EQ(m->secondTeam, "Real Madrid C.F.");  // spaces in the match feed stay
  EXPECT_EQ(m->time, "19:30");
  EXPECT_EQ(m->handicapWords, G("半/一"));  // "0.7 5" is read without its space
  EXPECT_EQ(m->overUnderWords, "2.5");
  const LiveRow row = LiveColumns(*m);
  EXPECT_EQ(row[4], ":");  // both goal fields empty
  EXPECT_EQ(row[6], "0.90|" + G("半/一") + "|0.96");
  EXPECT_EQ(row[7], "0.85|2.5|1.01");
  EXPECT_EQ(row[8], "2.10|3.20|3.40");
  EXPECT_EQ(row[9], "9001");
  EXPECT_EQ(row[0], "");
}

// The join takes the first place the id appears in the body, even inside another id: here it
// starts at the "501" within "15012". The fields that follow happen to line up, which is why the
// team read is "Earlier".
TEST(BuildLiveMatchTest, UsesTheFirstOccurrenceOfTheIdAnywhere) {
  // "501" occurs first inside the row of "15012", so the text after that occurrence is what joins.
  const std::string body = MatchRow("15012", 16, "Earlier") + "," + MatchRow("501", 16, "Right");
  const auto m = BuildLiveMatch(OddsItem("501"), body);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->matchId, "501");
  EXPECT_EQ(m->firstTeam, "Earlier");
  EXPECT_EQ(BuildLiveMatches({OddsItem("501")}, body).at(0), *m);
}

// The body opens with the lead byte 0xB0 placed right before "501". That "5" is the second byte of
// a character, so the search goes on to the real row.
TEST(BuildLiveMatchTest, AnIdOnTheSecondByteOfACharacterIsNoOccurrence) {
  // "\xB0\x35" is one character; the "5" in it must not start the id "501".
  const std::string body =
      "\"\xB0"
      "501^bad\"" +
      MatchRow("501", 16, "Right");
  const auto m = BuildLiveMatch(OddsItem("501"), body);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->firstTeam, "Right");
  EXPECT_EQ(BuildLiveMatches({OddsItem("501")}, body).at(0), *m);
}

// Collects the id of each line that starts with "A[", taking the text from just after ']="' up to
// the first '^'.
std::vector<std::string> IdsOfCapture(const std::string& body) {
  std::vector<std::string> ids;
  for (std::size_t pos = body.find("\nA["); pos != std::string::npos; pos = body.find("\nA[", pos + 1)) {
    const std::size_t start = body.find("]=\"", pos) + 3;
    ids.push_back(body.substr(start, body.find('^', start) - start));
  }
  return ids;
}

// The recorded capture holds 169 rows. One more item has an id that no row carries, so both joins
// must drop it and return 169 matches. No first team may keep a '<' from its markup.
TEST(BuildLiveMatchesTest, OnePassJoinMatchesThePlainJoinOnTheRealCapture) {
  const std::string body = testing::ReadFile(testing::SourcePath("tests/unit/live/data/match-1-gbk.js"));
  const std::vector<std::string> ids = IdsOfCapture(body);
  ASSERT_EQ(ids.size(), 169u);
  std::vector<std::string> items;
  for (const std::string& id : ids) items.push_back(OddsItem(id));
  items.push_back(OddsItem("99999999"));  // not in the match feed

  const std::vector<LiveMatch> plain = BuildLiveMatchesPlain(items, body);
  EXPECT_EQ(plain.size(), 169u);
  EXPECT_EQ(BuildLiveMatches(items, body), plain);

  const LiveMatch& first = plain.front();
  EXPECT_EQ(first.matchId, "1101107");
  EXPECT_EQ(text::GbkToUtf8(first.league), "亚协杯");
  EXPECT_EQ(text::GbkToUtf8(first.firstTeam), "拿达");
  EXPECT_EQ(text::GbkToUtf8(first.secondTeam), "瓦禾达");
  EXPECT_EQ(first.time, "23:00");
  EXPECT_EQ(first.kickOffDate, "4-28");
  EXPECT_EQ(first.firstGoals + ":" + first.secondGoals, "0:0");
  for (const LiveMatch& m : plain) EXPECT_EQ(m.firstTeam.find('<'), std::string::npos) << m.matchId;
}

// Each expected MatchDetails lists the state, the two half-time goal counts and the two red card
// counts, following the comments on the cases.
TEST(BuildLiveMatchesTest, TheFurtherFieldsOfTheRealCaptureComeThrough) {
  const std::string body = testing::ReadFile(testing::SourcePath("tests/unit/live/data/match-1-gbk.js"));
  struct Case {
    const char* id;
    MatchDetails details;
  } cases[] = {
      {"1103655", {"3", "1", "2", "0", "0"}},   // second half, 1:2 at half-time
      {"1124483", {"1", "", "", "0", "0"}},     // first half: no half-time score yet
      {"1124472", {"-1", "0", "0", "1", "1"}},  // finished, a red card each
      {"1124473", {"-14", "", "", "0", "0"}},   // put off
  };
  for (const Case& c : cases) {
    const auto m = BuildLiveMatch(OddsItem(c.id), body);
    ASSERT_TRUE(m) << c.id;
    EXPECT_EQ(m->details, c.details) << c.id;
    EXPECT_EQ(BuildLiveMatches({OddsItem(c.id)}, body).at(0), *m) << c.id;
  }
}

// With 16 fields only the state is known. A 17th field, read here as "x", fills the next detail.
// The kick-off date is field 36, so a row needs 37 fields to carry one, and a 17-character value
// there counts as no date.
TEST(BuildLiveMatchTest, ARowTooShortForTheFurtherFieldsLeavesThemEmpty) {
  const auto shortest = BuildLiveMatch(OddsItem("501"), MatchRow("501", 16));
  ASSERT_TRUE(shortest);
  EXPECT_EQ(shortest->details, (MatchDetails{"3", "", "", "", ""}));
  const auto oneMore = BuildLiveMatch(OddsItem("501"), MatchRow("501", 17));
  ASSERT_TRUE(oneMore);
  EXPECT_EQ(oneMore->details, (MatchDetails{"3", "x", "", "", ""}));
  EXPECT_EQ(oneMore->kickOffDate, "");
  // The kick-off date is field 36, far past the others; a field there too long for a date is none.
  std::string longDate = MatchRow("501", 36);
  longDate.insert(longDate.size() - 1, "^" + std::string(17, '4'));
  const struct {
    std::string row;
    const char* date;
  } dates[] = {
      {MatchRow("501", 36), ""}, {MatchRow("501", 37), "x"}, {MatchRow("501", 40), "x"}, {longDate, ""}};
  for (const auto& d : dates) {
    const auto m = BuildLiveMatch(OddsItem("501"), d.row);
    ASSERT_TRUE(m) << d.row;
    EXPECT_EQ(m->kickOffDate, d.date) << d.row;
    EXPECT_EQ(BuildLiveMatches({OddsItem("501")}, d.row).at(0), *m) << d.row;
  }
}

// The fixed seed makes each of the 200 rounds the same on every run. Bodies mix carets, quotes,
// commas, spaces, full-width spaces and lone or paired GBK lead bytes. Ids are built from "1",
// "2", "0" and "^", sometimes followed by a dangling lead byte. Items have 16 to 18 fields and
// rows 15 to 17, so joins land on both sides of each threshold.
TEST(BuildLiveMatchesTest, OnePassJoinMatchesThePlainJoinOnGeneratedData) {
  std::mt19937 random(7);
  const std::string alphabet[] = {"1",        "2",    "0", "^",  "\"",       ",",
                                  "\xB1\xB1", "\xB1", "a", "12", "\xA1\xA1", " "};
  for (int round = 0; round < 200; ++round) {
    std::string body;
    const int pieces = static_cast<int>(random() % 400);
    for (int p = 0; p < pieces; ++p) body += alphabet[random() % std::size(alphabet)];
    std::vector<std::string> items;
    const int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
      std::string id;
      const int len = static_cast<int>(random() % 4);
      for (int k = 0; k < len; ++k) id += alphabet[random() % 4];
      if (random() % 5 == 0) id += "\xB1";
      items.push_back(OddsItem(id, 16 + static_cast<int>(random() % 3)));
      // Real rows for some of the ids, so that joins also succeed.
      if (random() % 2 == 0) body += MatchRow(id, 15 + static_cast<int>(random() % 3));
    }
    ASSERT_EQ(BuildLiveMatches(items, body), BuildLiveMatchesPlain(items, body)) << "round " << round;
  }
}

}  // namespace
}  // namespace qarnis::live

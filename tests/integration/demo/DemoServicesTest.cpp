// The demo tips server and the demo live-score server as real processes over loopback TCP and HTTP: accounts
// that survive a restart, pushes that keep the client's files clean, and two servers telling one story.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "../link/LinkTestSupport.h"
#include "DemoSchedule.h"
#include "DemoTipsServer.h"
#include "link/Messages.h"
#include "live/HandicapWords.h"
#include "live/LiveFeed.h"
#include "live/http/HttpRequester.h"
#include "text/GbkText.h"
#include "tips/RecordFile.h"

namespace qarnis::demo {
namespace {

using link::CutReply;
using link::ServerLink;
using link::testing::Recorder;
using qarnis::testing::DemoTipsServer;
using qarnis::testing::TempFolder;
using qarnis::testing::WaitUntil;

// Runs the demo tips server through DemoTipsServer and the demo feed server as a ToolProcess, and
// talks to them over ServerLink, with a Recorder collecting every reply text under its mutex. Ask,
// Texts and Session read those recorded texts by keyword and field. The tests check account
// storage across a restart and a damaged accounts file, replay the history and list pushes the way
// the client stores them, and check that the newest history record matches a row of the live list.
// Names and record fields are compared in GBK, so UTF-8 literals pass through G first.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }
// Record fields are separated by a full-width comma in GBK.
const std::string kComma = G("，");

// Sends one request and returns the keyword of the reply it brings.
std::string Ask(ServerLink& link, Recorder& r, const std::string& request) {
  // The text count is read before sending, so the reply is taken to be the first text recorded
  // after it. A push arriving in between would be read instead.
  std::size_t before;
  {
    std::lock_guard lock(r.mutex);
    before = r.texts.size();
  }
  // A failed send and a timed-out wait both give the same "(no reply)".
  if (!link.Send(request) || !r.WaitForEvents(before + 1)) return "(no reply)";
  std::lock_guard lock(r.mutex);
  return std::string(CutReply(r.texts[before]).Keyword());
}

// Only the first recorded reply with the keyword counts, and field 1 is the default. "(missing)"
// is returned when no reply matches.
std::string Texts(Recorder& r, const std::string& keyword, std::size_t field = 1) {
  std::lock_guard lock(r.mutex);
  for (const std::string& t : r.texts) {
    const link::ReplyFields f = CutReply(t);
    if (f.Keyword() == keyword) return std::string(f[field]);
  }
  return "(missing)";
}

// Counts lines starting with prefix, including a last line without a newline. For example,
// "a\nab\n" with prefix "a" gives 2, and empty text gives 0.
int CountLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++n;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

TEST(DemoTipsServerAccounts, AChineseNameRegistersOnceAndLogsInAfterARestart) {
  auto server = DemoTipsServer::Serving();
  // With no --accounts option, the server keeps its accounts in its own folder.
  const std::string accounts = server->Folder().File("accounts.txt");
  {
    Recorder r;
    ServerLink link;
    ASSERT_TRUE(link.Connect(server->Port(), "127.0.0.1", r.For(link)));
    EXPECT_EQ(
        Ask(link, r, link::RegistrationRequest(G("新用户"), "pw123456", "new@example.com", "13611112222")),
        "QARNZhuCeOK");
    EXPECT_EQ(Ask(link, r, link::RegistrationRequest(G("新用户"), "other", "x@example.com", "1")),
              "QARNZhangHaoYiCunZai");
    link.Close();
  }
  // After Restart, the server knows only what it reads back from accounts.txt.
  ASSERT_TRUE(server->Restart());
  Recorder r;
  ServerLink link;
  ASSERT_TRUE(link.Connect(server->Port(), "127.0.0.1", r.For(link)));
  EXPECT_EQ(Ask(link, r, link::RegistrationRequest(G("新用户"), "again", "y@example.com", "2")),
            "QARNZhangHaoYiCunZai");
  EXPECT_EQ(Ask(link, r, link::LoginRequest(G("新用户"), "pw123456")), "QARNDengLuOKHuiYuan");
  const std::string file = qarnis::testing::ReadFile(accounts);
  // The file holds the name in UTF-8, with exactly one line despite three registration attempts.
  EXPECT_EQ(CountLines(file, "新用户\t"), 1);
  EXPECT_NE(file.find("新用户\tpw123456\tnew@example.com\t13611112222\tactive\n"), std::string::npos);
  // The default file also holds one preset account, written once.
  EXPECT_EQ(CountLines(file, "张伟\t888888\t"), 1);
}

TEST(DemoTipsServerAccounts, DamagedLinesAreSkippedAndTheRewriteDropsThem) {
  TempFolder folder;
  const std::string accounts = folder.File("accounts.txt");
  // The comment line, the tab-less line, the invalid UTF-8 name, the two-field line and the empty
  // name are all damaged. The CRLF line is still read, and of the two lines for the same name the
  // first wins.
  qarnis::testing::WriteFile(accounts,
                             "# a comment\n"
                             "李雷\tsecret1\tli@example.com\t131\tactive\n"
                             "a line without tabs\n"
                             "\xFF\xFE\tbroken\tutf8\t1\tactive\n"
                             "only\ttwo\n"
                             "韩梅梅\tpw\than@example.com\t132\tfrozen\r\n"
                             "李雷\tdifferent\tx@example.com\t133\tactive\n"
                             "\tnoname\te\tm\tactive\n");
  auto server = DemoTipsServer::Serving({"--accounts", accounts});
  Recorder r;
  ServerLink link;
  ASSERT_TRUE(link.Connect(server->Port(), "127.0.0.1", r.For(link)));
  // A frozen account gets its own refusal, not the wrong-password one.
  EXPECT_EQ(Ask(link, r, link::LoginRequest(G("韩梅梅"), "pw")), "QARNZhangHaoYiBeiFeng");
  // The second line for this name was ignored, so its password fails.
  EXPECT_EQ(Ask(link, r, link::LoginRequest(G("李雷"), "different")), "QARNDengLuZhangHaoHuoMiMaR");
  EXPECT_EQ(Ask(link, r, link::RegistrationRequest(G("李雷"), "pw", "e", "m")), "QARNZhangHaoYiCunZai");
  // A name the accounts file could not keep on one line is refused the same way.
  EXPECT_EQ(Ask(link, r, link::RegistrationRequest("tab\tname", "pw", "e", "m")), "QARNZhangHaoYiCunZai");
  EXPECT_EQ(Ask(link, r, link::RegistrationRequest(G("王芳"), "pw", "e", "m")), "QARNZhuCeOK");
  EXPECT_EQ(Ask(link, r, link::LoginRequest(G("李雷"), "secret1")), "QARNDengLuOKHuiYuan");

  const std::string file = qarnis::testing::ReadFile(accounts);
  // The rewrite after registering adds a header, drops the CR and every skipped line, and sorts
  // the accounts by the GBK bytes of their names.
  EXPECT_EQ(file,
            "# account\tpassword\te-mail\tmobile\tactive|frozen (UTF-8)\n"
            "韩梅梅\tpw\than@example.com\t132\tfrozen\n"  // in the order of the GBK bytes
            "李雷\tsecret1\tli@example.com\t131\tactive\n"
            "王芳\tpw\te\tm\tactive\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"accounts.txt"});  // no temporary file left behind
}

// Logs in as `account` and gathers texts until `until` holds or time runs out.
struct Session {
  // Login succeeds only once two texts have been recorded after the login request.
  Recorder r;
  ServerLink link;
  bool Login(int port, const std::string& account, const std::string& password) {
    return link.Connect(port, "127.0.0.1", r.For(link)) && link.Send(link::LoginRequest(account, password)) &&
           r.WaitForEvents(2);
  }
  std::vector<std::string> Keywords() {
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const std::string& t : r.texts) out.emplace_back(CutReply(t).Keyword());
    return out;
  }
};

// The only result words a finished history record may carry.
std::vector<std::string> HistoryWords() { return {G("赢"), G("赢半"), G("走"), G("输半"), G("输")}; }

TEST(DemoTipsServerPushes, AFinishedPickGoesToTheHistoryOnceAndLeavesTheList) {
  struct Case {
    bool lastPick;  // the service stops picking: the list runs empty
    const char* listPush;
  } cases[] = {{false, "ShuJuTuiSong"}, {true, "TuiSongKongShuJu"}};
  for (const Case& c : cases) {
    const DemoSchedule schedule(BuiltInFeedNames());
    // The first current pick is taken at real time, so the server started below can be placed just
    // before its finish.
    const ScheduledMatch m = schedule.Recommendations(std::time(nullptr)).front();
    // The server clock starts 2 s before the pick finishes, and pushes come every 0.2 s, so the
    // finish happens right after login.
    std::vector<std::string> args = {"--now", std::to_string(schedule.FinishTime(m) - 2), "--push-interval",
                                     "0.2"};
    // With the last pick at this kick-off, the list push after the finish is the empty one.
    if (c.lastPick) args.insert(args.end(), {"--last-pick", std::to_string(m.kickOff)});
    auto server = DemoTipsServer::Serving(args);
    Session s;
    ASSERT_TRUE(s.Login(server->Port(), "demo", "demo123"));
    ASSERT_TRUE(WaitUntil(
        [&] {
          const auto k = s.Keywords();
          return std::find(k.begin(), k.end(), c.listPush) != k.end();
        },
        std::string("the push ") + c.listPush));
    s.link.Close();
    const std::vector<std::string> keywords = s.Keywords();
    // The finished pick is pushed to the history once. The empty push appears only in the
    // last-pick case, and the history push comes before the list push.
    EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "LiShuDuiCuo"), 1);
    EXPECT_EQ(std::count(keywords.begin(), keywords.end(), "TuiSongKongShuJu"), c.lastPick ? 1 : 0);
    const auto pushed = std::find(keywords.begin(), keywords.end(), "LiShuDuiCuo");
    EXPECT_LT(pushed, std::find(keywords.begin(), keywords.end(), c.listPush));

    // The client's history file: the login history replaces it, the push goes in front with its CR LF.
    TempFolder folder;
    const tips::RecordFile file(folder.File("history.txt"));
    const std::string loginHistory = Texts(s.r, "SouCiDengLu", 2);
    const std::string record = Texts(s.r, "LiShuDuiCuo");
    // Replays the client: field 2 of the login reply replaces the file, then the pushed record is
    // put in front.
    ASSERT_TRUE(file.Replace(loginHistory));
    ASSERT_TRUE(file.Prepend(record));
    EXPECT_EQ(record.find_first_of("\r\n"), std::string::npos);
    const std::string content = file.Read();
    EXPECT_EQ(content.find("\r\n\r\n"), std::string::npos);
    const std::vector<std::string> lines = text::Split(content, "\r\n");
    // 50 login-history lines plus the one pushed record.
    ASSERT_EQ(lines.size(), 51u);
    std::set<std::string> seen;
    const std::vector<std::string> words = HistoryWords();
    for (const std::string& line : lines) {
      const std::vector<std::string> f = text::Split(line, kComma);
      ASSERT_GE(f.size(), 15u) << text::GbkToUtf8(line);
      // Field 12 must read finished, field 13 must be a result word, and field 14 must start with
      // the fixed prefix.
      EXPECT_EQ(f[12], G("完场"));
      EXPECT_NE(std::find(words.begin(), words.end(), f[13]), words.end()) << text::GbkToUtf8(f[13]);
      EXPECT_EQ(f[14].rfind("\\\\Qarnis//", 0), 0u);
      // Time, home and away identify a match, so the pushed record must not repeat one already in
      // the login history.
      EXPECT_TRUE(seen.insert(f[1] + f[2] + f[4]).second) << "twice: " << text::GbkToUtf8(line);
    }
    const std::vector<std::string> top = text::Split(lines[0], kComma);
    EXPECT_EQ(top[2], m.home);
    EXPECT_EQ(top[4], m.away);

    // The list pushed after it no longer holds the finished match, and nothing in it is finished.
    const std::string list = Texts(s.r, c.listPush);
    // The empty push carries no rows to check.
    if (c.lastPick) continue;
    for (const std::string& line : text::Split(list, "\r\n")) {
      const std::vector<std::string> f = text::Split(line, kComma);
      ASSERT_GE(f.size(), 14u);
      EXPECT_FALSE(f[2] == m.home && f[4] == m.away);
      // Every list row is either not started or in play.
      EXPECT_TRUE(f[12] == G("未开赛") || f[12] == G("进行中")) << text::GbkToUtf8(f[12]);
    }
  }
}

std::string Fetch(int port, const std::string& path) {
  live::http::HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + path;
  live::http::HttpRequester requester;
  // The request timeout is 20000, and the body is returned without checking the status.
  requester.SetRequestTimeout(20000);
  return requester.Get(request).body;
}

// The quarter goals that the client's handicap words stand for.
int QuartersOf(const std::string& words) {
  // Tries every quarter from -10 to 10 goals, formatted by %g (-0.75 as "-0.75", 1 as "1"), until
  // Goal2GoalCn gives the same words. It returns 1000 when none matches.
  for (int q = -40; q <= 40; ++q) {
    char line[16];
    std::snprintf(line, sizeof line, "%g", q / 4.0);
    if (live::Goal2GoalCn(line) == words) return q;
  }
  return 1000;
}

TEST(DemoServersAgree, TheNewestHistoryRecordIsTheLiveListsFinishedMatch) {
  const long long kNow = std::time(nullptr);
  for (const char* scale : {"1", "30"}) {
    const DemoSchedule schedule(BuiltInFeedNames(), 2015, std::atof(scale));
    // The newest finished match at real time is chosen, and both servers start 5 s after its
    // finish, with the same clock and scale.
    const ScheduledMatch m = schedule.History(kNow, 1).front();
    const std::string at = std::to_string(schedule.FinishTime(m) + 5);
    auto tips = DemoTipsServer::Serving({"--now", at, "--time-scale", scale});
    const int feedPort = qarnis::testing::FreePort();
    qarnis::testing::ToolProcess feed(
        qarnis::testing::ToolPath("qarnis_demo_feed_server"),
        {"--port", std::to_string(feedPort), "--now", at, "--time-scale", scale});
    ASSERT_TRUE(qarnis::testing::WaitForPort(feedPort, 30000));

    Session s;
    ASSERT_TRUE(s.Login(tips->Port(), "demo", "demo123"));
    const std::vector<std::string> newest =
        text::Split(text::Split(Texts(s.r, "SouCiDengLu", 2), "\r\n")[0], kComma);
    ASSERT_GE(newest.size(), 15u);
    const std::vector<live::LiveMatch> rows =
        live::BuildLiveMatches(live::ExtractOddsItems(Fetch(feedPort, "/vbsxml/goalBf3.xml?r=0071")),
                               Fetch(feedPort, "/vbsxml/bfdata.js?r=00710"));
    ASSERT_GE(rows.size(), 100u) << scale;
    const auto live = std::find_if(rows.begin(), rows.end(), [&](const live::LiveMatch& row) {
      return row.firstTeam == newest[2] && row.secondTeam == newest[4];
    });
    ASSERT_NE(live, rows.end()) << "x" << scale << ": " << text::GbkToUtf8(newest[2] + " VS " + newest[4]);
    EXPECT_EQ(live->league, newest[0]);
    // Dropping the first six characters removes "MM-DD ".
    EXPECT_EQ(live->time, newest[1].substr(6));  // "MM-DD HH:MM" against "HH:MM"
    EXPECT_EQ(live->firstGoals + ":" + live->secondGoals, newest[3]);

    // The record's result word is the settlement of its own pick against that score.
    const std::vector<std::string> asian = text::Split(newest[5], "|");
    ASSERT_EQ(asian.size(), 3u);
    EXPECT_EQ(asian[1], live->handicapWords);
    const int homeGives = QuartersOf(asian[1]);
    const int home = std::atoi(live->firstGoals.c_str()), away = std::atoi(live->secondGoals.c_str());
    // "11" in field 10 means the pick backs home. Otherwise the goals swap and the line is
    // negated; for example, an away pick at 1:1 when home gives 0.5 settles as SettleAsian(1, 1,
    // -2), a win.
    const Settlement result =
        newest[10] == "11" ? SettleAsian(home, away, homeGives) : SettleAsian(away, home, -homeGives);
    EXPECT_EQ(newest[13], G(ResultWordUtf8(result))) << scale;
    // The feed server must exit with status 0 when stopped.
    EXPECT_EQ(feed.Stop(), 0);
  }
}

}  // namespace
}  // namespace qarnis::demo

/*
 * Tests `HttpRequester` against two kinds of peer. `RawHttpServer` keeps the request head byte for
 * byte, which checks the order and values of the header lines, proxying and a silent peer. A real
 * httplib server checks redirects, cookies and error pages. The parameterised `HeaderOrderTest`
 * maps each `OrderCase`'s `HttpRequest` fields and method to the exact header lines it must
 * produce. The failure tests require every field of the response to be empty on refusal, time-out,
 * a non-HTTP or malformed URL, and abort. Each test builds its own requester, and the peers end on
 * their own destruction.
 */
#include "live/http/HttpRequester.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "RawHttpServer.h"
#include "ToolProcess.h"

namespace qarnis::live::http {
namespace {

using qarnis::live::testing::HeaderLines;
using qarnis::live::testing::RawHttpServer;

// A two-byte body with one cookie. `Connection: close` ends the exchange so the requester does not
// wait for more.
const std::string kOkResponse =
    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: s=1\r\nConnection: close\r\n\r\nok";

std::string Url(int port, const std::string& path = "/") {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

struct OrderCase {
  const char* name;
  HttpRequest request;
  bool post;
  PostContentType type;
  std::vector<std::string> expected;  // our header lines, after the library's Host and Accept
};

class HeaderOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(HeaderOrderTest, SendsTheHeadersInOrderWithTheirValues) {
  const OrderCase& c = GetParam();
  RawHttpServer server(RawHttpServer::Mode::Answer, kOkResponse);
  HttpRequest request = c.request;
  request.url = Url(server.Port(), "/feed?x=1");
  HttpRequester requester;
  // The POST body is the same for every content type.
  const HttpResponse response = c.post ? requester.Post(request, "a=1&b=2", c.type) : requester.Get(request);
  EXPECT_EQ(response.body, "ok");
  EXPECT_EQ(response.cookies, "s=1");
  ASSERT_TRUE(server.WaitForRequests(1));
  // The stored head ends with the CRLF of its last header line, without the blank line.
  const std::string head = server.Heads().front();
  EXPECT_EQ(head.substr(0, head.find("\r\n")), std::string(c.post ? "POST" : "GET") + " /feed?x=1 HTTP/1.1");
  std::vector<std::string> lines = HeaderLines(head);
  // Host and Accept come from the library; the rest is ours, in our order.
  ASSERT_GE(lines.size(), 2u);
  // Only the Host line is compared exactly; the Accept line at index 1 is dropped unchecked
  // together with it.
  EXPECT_EQ(lines[0], "Host: 127.0.0.1:" + std::to_string(server.Port()));
  lines.erase(lines.begin(), lines.begin() + 2);
  // Content-Length depends on the body, so it is removed from POST heads before the comparison.
  if (c.post)
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.starts_with("Content-Length:"); }),
                lines.end());
  EXPECT_EQ(lines, c.expected);
}

HttpRequest Full() {
  HttpRequest r;
  r.cookie = "sid=42";
  r.userAgent = "Agent/1.0";
  r.referer = "http://site/";
  // The empty value is expected on the wire as "X-Empty:" with no trailing space.
  r.extraHeaders = {{"X-First", "1"}, {"X-Second", "two"}, {"X-Empty", ""}};
  return r;
}

HttpRequest Injected() {
  HttpRequest r;
  // A value with an embedded CRLF: the expected lines show that header dropped whole, no
  // "X-Smuggled" line, and "X-Good" still sent.
  r.extraHeaders = {{"X-Bad", "a\r\nX-Smuggled: 1"}, {"X-Good", "ok"}};
  return r;
}

// The expected order is Cookie, User-Agent, Connection, Referer, then the extra headers as given.
// The default User-Agent differs between GET and POST. Content-Type appears only for form and
// multipart posts, never for a raw post.
INSTANTIATE_TEST_SUITE_P(
    Requests, HeaderOrderTest,
    ::testing::Values(
        OrderCase{"DefaultGet",
                  {},
                  false,
                  PostContentType::Raw,
                  {"User-Agent: " + std::string(kDefaultGetUserAgent), "Connection: Keep-Alive"}},
        OrderCase{"FullGet",
                  Full(),
                  false,
                  PostContentType::Raw,
                  {"Cookie: sid=42", "User-Agent: Agent/1.0", "Connection: Keep-Alive",
                   "Referer: http://site/", "X-First: 1", "X-Second: two", "X-Empty:"}},
        OrderCase{
            "HeaderInjectionIsDropped",
            Injected(),
            false,
            PostContentType::Raw,
            {"User-Agent: " + std::string(kDefaultGetUserAgent), "Connection: Keep-Alive", "X-Good: ok"}},
        OrderCase{"FormPost",
                  {},
                  true,
                  PostContentType::FormUrlEncoded,
                  {"User-Agent: " + std::string(kDefaultPostUserAgent), "Connection: Keep-Alive",
                   "Content-Type: application/x-www-form-urlencoded"}},
        OrderCase{"MultipartPost",
                  {},
                  true,
                  PostContentType::Multipart,
                  {"User-Agent: " + std::string(kDefaultPostUserAgent), "Connection: Keep-Alive",
                   "Content-Type: multipart/form-data"}},
        OrderCase{"RawPost",
                  {},
                  true,
                  PostContentType::Raw,
                  {"User-Agent: " + std::string(kDefaultPostUserAgent), "Connection: Keep-Alive"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A ".invalid" host never resolves, so an "ok" body can only have come through the proxy. The
// proxy sees the absolute URL in the request line.
TEST(HttpRequesterTest, GoesThroughTheNamedProxy) {
  RawHttpServer proxy(RawHttpServer::Mode::Answer, kOkResponse);
  HttpRequest request;
  request.url = "http://feeds.invalid/vbsxml/bfdata.js?r=1";
  request.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  EXPECT_EQ(HttpRequester().Get(request).body, "ok");
  ASSERT_TRUE(proxy.WaitForRequests(1));
  const std::string head = proxy.Heads().front();
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET http://feeds.invalid/vbsxml/bfdata.js?r=1 HTTP/1.1");
}

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `/from` answers 302 with its own cookie and body; `/to` sets two cookies whose names differ
    // only in letter case.
    server_.Get("/from", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/to");
      res.set_header("Set-Cookie", "moved=1");
      res.set_content("moving", "text/plain");
    });
    server_.Get("/to", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "Arrived=yes; path=/");
      res.set_header("Set-Cookie", "arrived=again");
      // The length is given explicitly because the literal holds a NUL, which construction from a
      // plain C string would cut off.
      res.set_content(std::string("\xB1\xC8\0bytes", 8), "application/octet-stream");
    });
    server_.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("error page", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A failed `ASSERT` in `SetUp` ends the test before its body runs.
    ASSERT_TRUE(qarnis::testing::WaitForPort(port_, 30000));
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Following the redirect: the headers "Arrived=yes; path=/" then "arrived=again" are expected to
// give "Arrived=again; path=/", and the 302's own cookie is gone. Without following: the 302's
// body, its Location and its cookie.
TEST_F(SiteTest, FollowsRedirectsUnlessToldNot) {
  struct Case {
    bool noRedirects;
    std::string body, location, cookies;
  } cases[] = {
      {false, std::string("\xB1\xC8\0bytes", 8), "", "Arrived=again; path=/"},
      {true, "moving", "/to", "moved=1"},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.url = Url(port_, "/from");
    request.noRedirects = c.noRedirects;
    const HttpResponse response = HttpRequester().Get(request);
    EXPECT_EQ(response.body, c.body) << c.noRedirects;
    EXPECT_EQ(response.location, c.location) << c.noRedirects;
    EXPECT_EQ(response.cookies, c.cookies) << c.noRedirects;
    // Either way `rawHeaders` holds the header text of the response that was returned.
    EXPECT_NE(response.rawHeaders.find("Content-Length: "), std::string::npos);
  }
}

TEST_F(SiteTest, AnErrorPageComesBackLikeAnyBody) {
  HttpRequest request;
  request.url = Url(port_, "/error");
  // A 500 status is not a failure to the requester: the body comes back as usual.
  EXPECT_EQ(HttpRequester().Get(request).body, "error page");
}

TEST(HttpRequesterFailureTest, FailuresGiveAnEmptyResponse) {
  RawHttpServer silent(RawHttpServer::Mode::Hold);
  struct Case {
    const char* name;
    std::string url;
    int timeoutMs;
  } cases[] = {
      {"refused", Url(qarnis::testing::FreePort()), 30000},
      // Accepted but never answered: the receive time-out ends it (a stuck test means it never does).
      {"silent", Url(silent.Port()), 300},
      {"not http", "file:///etc/hostname", 30000},
      {"malformed", "http://[::1", 30000},
  };
  for (const Case& c : cases) {
    HttpRequester requester;
    // Set per case; only the silent case needs a short limit.
    requester.SetRequestTimeout(c.timeoutMs);
    HttpRequest request;
    request.url = c.url;
    const HttpResponse response = requester.Get(request);
    EXPECT_EQ(response.body, "") << c.name;
    EXPECT_EQ(response.rawHeaders, "") << c.name;
    EXPECT_EQ(response.location, "") << c.name;
    EXPECT_EQ(response.cookies, "") << c.name;
  }
}

TEST(HttpRequesterFailureTest, TheAbortFlagEndsARequestInFlight) {
  RawHttpServer silent(RawHttpServer::Mode::Hold);
  std::atomic<bool> abort{false};
  // The flag is set only after the head has reached the server, so it really interrupts a request
  // in flight.
  std::thread aborter([&] {
    EXPECT_TRUE(silent.WaitForRequests(1));
    abort = true;
  });
  HttpRequester requester;
  // One day in milliseconds, 86400000, far beyond the test's run.
  requester.SetRequestTimeout(24 * 60 * 60 * 1000);  // only the flag can end this request
  HttpRequest request;
  request.url = Url(silent.Port());
  request.abort = &abort;
  EXPECT_EQ(requester.Get(request).body, "");
  // Joined after `Get` returns; the flag is what lets `Get` return at all.
  aborter.join();
}

TEST(HttpRequesterTest, DefaultsToThirtySecondTimeouts) {
  HttpRequester requester;
  EXPECT_EQ(requester.RequestTimeout(), 30000);
  // Zero is not taken: the timeout stays at 30000.
  requester.SetRequestTimeout(0);
  EXPECT_EQ(requester.RequestTimeout(), 30000);
}

}  // namespace
}  // namespace qarnis::live::http

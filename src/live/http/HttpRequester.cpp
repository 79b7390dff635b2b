/*
 * Sends blocking HTTP GET and POST requests through libcurl and turns the reply into a body, the
 * header lines of the last response, a redirect location and cookies. Get and Post both go through
 * Perform, which builds the header list and options and points OnBody, OnHeader and OnProgress at
 * one Transfer on its stack, the state they share during curl_easy_perform. A stop request, a curl
 * error or an exceeded bound yields an empty HttpResponse. HeaderValues reads the stored header
 * text afterward, and CookieJar merges cookie strings by case-folded name.
 */
#include "live/http/HttpRequester.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "text/GbkText.h"

namespace qarnis::live::http {
namespace {

// Bounds for what a server may send us; beyond them the transfer is dropped as a failure.
constexpr std::size_t kMaxBodyBytes = 64u << 20;
constexpr long kMaxRedirects = 10;

// call_once runs the global init once even when several threads start requests together; Perform
// calls this before every curl_easy_init.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lives on Perform's stack, so the callbacks may only use it while curl_easy_perform runs;
// overflow tells Perform to discard the result.
struct Transfer {
  std::string body;
  std::string headers;
  bool overflow = false;
  const std::atomic<bool>* abort = nullptr;
  CURL* curl = nullptr;
  std::chrono::milliseconds idleLimit{0};
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  // Starts at -1 so the first progress call after connecting, with 0 bytes moved, counts as
  // activity and restarts the idle clock.
  curl_off_t lastBytes = -1;
  bool connected = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // With the body 10 bytes short of the cap and a 20-byte chunk arriving, this returns 0, fewer
  // bytes than given, which makes curl end the transfer with an error.
  if (t->body.size() + bytes > kMaxBodyBytes) {
    t->overflow = true;
    return 0;
  }
  t->body.append(data, bytes);
  return bytes;
}

// Keeps the header lines of the last response only (a followed redirect starts a new set).
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!KeepHeaderLine(t->headers, std::string_view(data, bytes))) {
    t->overflow = true;
    return 0;
  }
  return bytes;
}

// Gives up on a stop request, and on a connection that moves no byte for the time-out (send or receive).
int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  (void)dlTotal;
  (void)ulTotal;
  auto* t = static_cast<Transfer*>(user);
  // A nonzero return from the progress callback makes curl abort the transfer.
  if (t->abort != nullptr && t->abort->load()) return 1;
  const auto now = std::chrono::steady_clock::now();
  // Until curl reports a nonzero pre-transfer time, the connect time-out bounds the wait; the idle
  // clock starts only once the request is ready to go.
  if (!t->connected) {
    curl_off_t ready = 0;
    if (curl_easy_getinfo(t->curl, CURLINFO_PRETRANSFER_TIME_T, &ready) == CURLE_OK && ready > 0) {
      t->connected = true;
      t->lastActivity = now;
    }
    return 0;
  }
  // Upload and download are summed so a POST still sending its body counts as activity; with
  // timeoutMs 5000 and the sum stuck for over 5 s, this returns 1.
  const curl_off_t bytes = dlNow + ulNow;
  if (bytes != t->lastBytes) {
    t->lastBytes = bytes;
    t->lastActivity = now;
    return 0;
  }
  return now - t->lastActivity > t->idleLimit ? 1 : 0;
}

bool SafeHeaderPart(std::string_view part) {
  // A CR, LF or NUL would split or cut the header line, so AddHeader drops such a header whole.
  return part.find_first_of("\r\n") == std::string_view::npos && part.find('\0') == std::string_view::npos;
}

void AddHeader(curl_slist*& list, std::string_view name, std::string_view value) {
  if (!SafeHeaderPart(name) || !SafeHeaderPart(value) || name.empty() ||
      name.find(':') != std::string_view::npos)
    return;
  // "Name;" is how curl sends a header with an empty value.
  std::string line(name);
  line += value.empty() ? ";" : ": ";
  line.append(value);
  // On failure curl_slist_append returns null and leaves the list as it was, so the old pointer is
  // kept.
  if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
}

HttpResponse Perform(const HttpRequest& request, int timeoutMs, const std::string_view* postBody,
                     PostContentType type) {
  HttpResponse response;
  // An already-set stop flag returns the empty response before any curl work.
  if (request.abort != nullptr && request.abort->load()) return response;
  InitCurlOnce();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return response;

  Transfer t;
  t.abort = request.abort;
  t.curl = curl;
  t.idleLimit = std::chrono::milliseconds(timeoutMs);

  curl_slist* headers = nullptr;
  // The fixed headers go first and in this order; a server or proxy may rely on it.
  if (!request.cookie.empty()) AddHeader(headers, "Cookie", request.cookie);
  // The request's own agent wins; otherwise the default depends on whether this is a POST.
  const std::string_view agent = !request.userAgent.empty()
                                     ? std::string_view(request.userAgent)
                                     : (postBody != nullptr ? kDefaultPostUserAgent : kDefaultGetUserAgent);
  AddHeader(headers, "User-Agent", agent);
  AddHeader(headers, "Connection", "Keep-Alive");
  if (!request.referer.empty()) AddHeader(headers, "Referer", request.referer);
  if (postBody != nullptr) {
    if (type == PostContentType::FormUrlEncoded)
      AddHeader(headers, "Content-Type", "application/x-www-form-urlencoded");
    else if (type == PostContentType::Multipart)
      AddHeader(headers, "Content-Type", "multipart/form-data");
    else if (curl_slist* grown = curl_slist_append(headers, "Content-Type:"))
      headers = grown;
    // An empty "Expect:" keeps curl from sending "Expect: 100-continue" and waiting before larger
    // bodies.
    if (curl_slist* grown = curl_slist_append(headers, "Expect:")) headers = grown;
  }
  // Extra headers come after the fixed ones and pass the same checks in AddHeader.
  for (const auto& [name, value] : request.extraHeaders) AddHeader(headers, name, value);

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Only http and https are accepted, for the first URL and for every followed redirect.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its time-outs, which matters when requests run on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // No proxy unless one is named: neither the environment nor a system setting reroutes the request.
  curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.noRedirects ? 0L : 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  if (request.ignoreCertificateErrors) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  // Name resolution and connection each get the time-out; curl counts them as one phase.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 2L * timeoutMs);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  if (postBody != nullptr) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The size is given so the body is sent by length, NULs included; curl reads these bytes
    // without copying, and the caller's body outlives curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
  }

  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // The header list is freed only after the handle, which refers to it until cleanup.
  curl_slist_free_all(headers);

  // A partly received body is thrown away: failure always means an empty response.
  if (result != CURLE_OK || t.overflow) return response;
  response.body = std::move(t.body);
  response.rawHeaders = std::move(t.headers);
  response.location = LocationFromHeaders(response.rawHeaders);
  response.cookies = CookiesFromHeaders(response.rawHeaders);
  return response;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

std::string WithoutSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

// The values of every header line named `name` (any letter case), spaces removed, in order.
std::vector<std::string> HeaderValues(std::string_view rawHeaders, std::string_view name) {
  // Spaces are removed from the whole block first, so "Location : x" still matches "Location:",
  // and values lose their inner spaces too.
  const std::string flat = WithoutSpaces(rawHeaders);
  std::vector<std::string> values;
  std::size_t pos = 0;
  while (pos < flat.size()) {
    std::size_t end = flat.find("\r\n", pos);
    const std::string_view line =
        std::string_view(flat).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (StartsWithNoCase(line, name)) {
      // A bare CR or LF inside a line is no line end; like a space, it is no part of the value.
      std::string value;
      for (char c : line.substr(name.size()))
        if (c != '\r' && c != '\n') value.push_back(c);
      values.push_back(std::move(value));
    }
    if (end == std::string::npos) break;
    // Skips the CRLF to the start of the next line.
    pos = end + 2;
  }
  return values;
}

std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const std::size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct CookieJar {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each name in lower case to its pair: a header block of many cookies must not cost a scan per cookie.
  std::unordered_map<std::string, std::size_t> index;

  // A known name, in any case, only gets its value replaced, keeping its first spelling and place
  // ("a=1" then "A=2" gives "a=2"); a new name needs a nonempty name and value.
  void Add(std::string_view part) {
    const std::size_t eq = part.find('=');
    const std::string_view name = Trim(part.substr(0, eq));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : Trim(part.substr(eq + 1));
    std::string folded = Folded(name);
    if (const auto known = index.find(folded); known != index.end()) {
      pairs[known->second].second = value;
      return;
    }
    if (!name.empty() && !value.empty()) {
      index.emplace(std::move(folded), pairs.size());
      pairs.emplace_back(name, value);
    }
  }

  std::string Join(bool dropDeleted) const {
    std::string out;
    for (const auto& [name, value] : pairs) {
      // "-" and "''" mark a deleted cookie; CookiesFromHeaders turns double quotes into single
      // ones, so '""' also matches here.
      if (dropDeleted && (value == "-" || value == "''")) continue;
      if (!out.empty()) out += "; ";
      out += name + "=" + value;
    }
    return out;
  }
};

}  // namespace

bool KeepHeaderLine(std::string& headers, std::string_view line, std::size_t limit) {
  // A status line begins a new response (after a redirect or an interim reply), so earlier lines
  // are dropped.
  if (line.starts_with("HTTP/")) {
    headers.clear();
    return true;
  }
  if (line == "\r\n" || line == "\n") return true;
  // The 2 counts the CRLF appended below; false makes OnHeader abort the transfer.
  if (headers.size() + line.size() + 2 > limit) return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  headers.append(line);
  headers.append("\r\n");
  return true;
}

HttpResponse HttpRequester::Get(const HttpRequest& request) const {
  return Perform(request, timeoutMs_, nullptr, PostContentType::Raw);
}

HttpResponse HttpRequester::Post(const HttpRequest& request, std::string_view body,
                                 PostContentType type) const {
  return Perform(request, timeoutMs_, &body, type);
}

std::string LocationFromHeaders(std::string_view rawHeaders) {
  std::vector<std::string> values = HeaderValues(rawHeaders, "Location:");
  // Only the first Location line of the last response is used.
  return values.empty() ? std::string() : std::move(values.front());
}

std::string CookiesFromHeaders(std::string_view rawHeaders) {
  CookieJar jar;
  for (const std::string& value : HeaderValues(rawHeaders, "Set-Cookie:")) {
    std::string quoted = value;
    std::replace(quoted.begin(), quoted.end(), '"', '\'');
    // Each Set-Cookie value is split on ';', so attributes such as path=/ are added as pairs as
    // well.
    for (std::string_view part : text::SplitViews(quoted, ";")) jar.Add(part);
  }
  return jar.Join(true);
}

std::string MergeCookies(std::string_view first, std::string_view second) {
  CookieJar jar;
  for (std::string_view part : text::SplitViews(first, ";")) jar.Add(part);
  // Names in both strings take their value from `second`; deleted markers are kept here.
  for (std::string_view part : text::SplitViews(second, ";")) jar.Add(part);
  return jar.Join(false);
}

}  // namespace qarnis::live::http

// Arbitrary response header bytes, taken line by line as libcurl hands them over, then turned into the
// location and the cookies: no crash, the kept headers stay within their limit, the location is one line of
// the input, the cookies name each cookie once, and no output outgrows its input.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "live/http/HttpRequester.h"
#include "text/GbkText.h"

namespace {

using namespace qarnis::live::http;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Without(std::string_view text, std::string_view drop) {
  std::string out;
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out.push_back(c);
  return out;
}

void CheckLocation(std::string_view raw) {
  const std::string location = LocationFromHeaders(raw);
  Check(location.find_first_of("\r\n") == std::string::npos);
  Check(location.size() <= raw.size());
  // Spaces are dropped from the headers before the value is taken.
  Check(Without(raw, std::string_view(" \r\n", 3)).find(location) != std::string::npos);
}

// "name=value" pairs joined by "; ": every name there and given once, in any letter case.
void CheckCookies(const std::string& cookies, std::size_t inputSize) {
  Check(cookies.size() <= 2 * inputSize);
  if (cookies.empty()) return;
  std::set<std::string> names;
  // Cut as the jar cuts its input: a separator counts only where a character begins.
  for (std::string_view pair : qarnis::text::SplitViews(cookies, "; ")) {
    const std::size_t eq = pair.find('=');
    Check(eq != std::string_view::npos && eq > 0);
    std::string name(pair.substr(0, eq));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Check(names.insert(name).second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks a header limit small enough to be reached, or the real one.
  const std::size_t limit = data[0] == 0xFF ? kMaxHeaderBytes : 32u + 16u * data[0];
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string headers;
  for (std::size_t pos = 0; pos < raw.size();) {
    const std::size_t nl = raw.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? raw.size() : nl + 1;
    const std::string_view line = raw.substr(pos, end - pos);
    const std::size_t before = headers.size();
    const bool kept = KeepHeaderLine(headers, line, limit);
    Check(headers.size() <= limit);
    if (!kept) {
      Check(headers.size() == before);
      break;
    }
    Check(headers.empty() || headers.ends_with("\r\n"));
    pos = end;
  }

  CheckLocation(raw);
  CheckLocation(headers);
  CheckCookies(CookiesFromHeaders(raw), raw.size());
  CheckCookies(CookiesFromHeaders(headers), headers.size());
  const std::string_view first = raw.substr(0, raw.size() / 2);
  const std::string_view second = raw.substr(raw.size() / 2);
  CheckCookies(MergeCookies(first, second), raw.size());
  const std::string jar = CookiesFromHeaders(headers);
  CheckCookies(MergeCookies(jar, second), jar.size() + second.size());
  return 0;
}

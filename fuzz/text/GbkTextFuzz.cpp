// GBK <-> UTF-8 and the GBK-aware splitting on arbitrary bytes: no crash; valid GBK built from the input
// comes back exactly through UTF-8; a byte GBK cannot decode gives one U+FFFD and leaves its neighbours as
// they were; whatever UTF-8 comes in, GBK never gets longer and decodes to valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/GbkText.h"

namespace {

using namespace qarnis::text;

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

void Check(bool ok) {
  if (!ok) std::abort();
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80           ? 1
                            : (b >> 5) == 0x6  ? 2
                            : (b >> 4) == 0xE  ? 3
                            : (b >> 3) == 0x1E ? 4
                                               : 0;
    if (len == 0 || i + len > s.size()) return false;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 0x2) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// A character GBK surely holds, chosen by two input bytes: ASCII, a GB2312 hanzi, or one of the GBK
// extension areas (GBK/3: leads 81-A0, GBK/4: leads AA-FE with trails 40-A0), all fully assigned.
std::string ValidChar(std::uint8_t a, std::uint8_t b) {
  switch (a % 4) {
    case 0:
      return std::string(1, static_cast<char>(b & 0x7F));
    case 1: {
      unsigned lead = 0xB0 + (a / 4) % 0x48;
      unsigned trail = 0xA1 + b % 94;
      if (lead == 0xD7 && trail > 0xF9) trail -= 5;  // D7FA-D7FE are unassigned
      return {static_cast<char>(lead), static_cast<char>(trail)};
    }
    case 2: {
      const unsigned lead = 0x81 + (a / 4) % 32;
      unsigned trail = 0x40 + b % 190;
      if (trail >= 0x7F) ++trail;
      return {static_cast<char>(lead), static_cast<char>(trail)};
    }
    default: {
      const unsigned lead = 0xAA + (a / 4) % 85;
      unsigned trail = 0x40 + b % 96;
      if (trail >= 0x7F) ++trail;
      return {static_cast<char>(lead), static_cast<char>(trail)};
    }
  }
}

// The split by its plain definition: a walk from character to character, a separator matched only where
// one begins, the walk starting afresh after each separator.
std::vector<std::string_view> WalkedPieces(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos + sep.size() <= text.size()) {
    if (text.substr(pos, sep.size()) == sep) {
      pieces.push_back(text.substr(start, pos - start));
      pos = start = pos + sep.size();
    } else {
      pos += CharLength(text, pos);
    }
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Any bytes as GBK, and any bytes as UTF-8.
  const std::string decoded = GbkToUtf8(input);
  Check(ValidUtf8(decoded) && decoded.size() <= 3 * input.size());
  const std::string encoded = Utf8ToGbk(input);
  Check(encoded.size() <= input.size());
  Check(ValidUtf8(GbkToUtf8(encoded)));

  // Valid GBK, with undecodable bytes between its characters: each of those is one U+FFFD in place.
  std::string gbk, withBad, expected;
  std::size_t chars = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::string ch = ValidChar(data[i], data[i + 1]);
    const std::string utf8 = GbkToUtf8(ch);
    Check(utf8.find(kReplacementUtf8) == std::string::npos);
    gbk += ch;
    ++chars;
    withBad += ch;
    expected += utf8;
    if (data[i + 1] % 7 == 0) {
      // 0xFF never begins a character; a lead byte before a control byte is cut short.
      if (data[i] & 1) {
        withBad += '\xFF';
        expected += kReplacementUtf8;
      } else {
        withBad += "\x81\x09";
        expected += kReplacementUtf8;
        expected += '\t';
      }
    }
  }
  const std::string utf8 = GbkToUtf8(gbk);
  Check(Utf8ToGbk(utf8) == gbk);
  Check(GbkToUtf8(Utf8ToGbk(utf8)) == utf8);
  Check(GbkToUtf8(withBad) == expected);
  Check(CharCount(gbk) == chars);

  // The one split: joining the pieces gives the text back (a final separator adds no piece).
  if (size > 0) {
    const std::size_t sepLength = 1 + data[0] % 5;
    const std::string_view sep = input.substr(0, std::min(sepLength, size));
    const std::string_view text = input.substr(sep.size());
    std::string joined;
    const auto pieces = SplitViews(text, sep);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) joined += sep;
      joined += pieces[i];
    }
    Check(joined == text || joined + std::string(sep) == text);
    Check(pieces == WalkedPieces(text, sep));
    const std::string_view prefix = PrefixWithin(text, data[0]);
    Check(prefix.size() <= data[0] && text.starts_with(prefix));
  }
  return 0;
}

#include "link/Reassembler.h"

#include <algorithm>
#include <cstdio>

namespace qarnis::link {
namespace {

constexpr std::string_view kMagic = "EMSG";

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

std::string MessageCounter::Next() {
  ++value_;
  if (value_ > 9999) value_ = 10;
  // 10 to 9999: four digits with the leading zeros.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", value_);
  return digits;
}

std::string BuildPacket(std::string_view number, std::string_view text) {
  std::string packet;
  const std::string length = std::to_string(text.size());
  packet.reserve(19 + length.size() + text.size());
  packet += "<Msg";
  packet += number;
  packet += '>';
  packet += length;
  packet += "</Msg";
  packet += number;
  packet += '>';
  packet += text;
  return packet;
}

std::string EncodeHeader(const SubPacketHeader& header) {
  std::string out(kMagic);
  std::string number = header.number;
  number.resize(4, '0');
  out += number;
  PutU32(out, header.total);
  PutU32(out, header.index);
  PutU32(out, header.length);
  return out;
}

std::vector<std::string> CutIntoSubPackets(std::string_view number, std::string_view packet) {
  std::vector<std::string> out;
  SubPacketHeader header;
  header.number = std::string(number);
  header.total = static_cast<std::uint32_t>(packet.size());
  for (std::size_t at = 0; at < packet.size(); at += kMaxPieceSize) {
    const std::string_view piece = packet.substr(at, kMaxPieceSize);
    header.length = static_cast<std::uint32_t>(piece.size());
    std::string sub = EncodeHeader(header);
    sub += piece;
    out.push_back(std::move(sub));
    ++header.index;
  }
  return out;
}

std::string FramePacket(std::string_view number, std::string_view text) {
  const FramedText framed(number, text);
  std::vector<iovec> segments(framed.SegmentsLeft());
  const std::size_t n = framed.Gather(segments.data(), segments.size());
  std::string wire;
  wire.reserve(framed.Size());
  for (std::size_t i = 0; i < n; ++i)
    wire.append(static_cast<const char*>(segments[i].iov_base), segments[i].iov_len);
  return wire;
}

FramedText::FramedText(std::string_view number, std::string_view text) {
  const std::string length = std::to_string(text.size());
  envelope_.reserve(19 + length.size() + 2 * number.size());
  envelope_.append("<Msg").append(number).append(">").append(length).append("</Msg").append(number).append(
      ">");
  const std::size_t packetSize = envelope_.size() + text.size();
  const std::size_t pieces = (packetSize + kMaxPieceSize - 1) / kMaxPieceSize;
  headers_.resize(pieces);
  segments_.reserve(pieces * 2 + 1);  // a header and a piece each, one piece straddling envelope and text
  SubPacketHeader header;
  header.number = std::string(number);
  header.total = static_cast<std::uint32_t>(packetSize);
  for (std::size_t at = 0; at < packetSize; at += kMaxPieceSize) {
    const std::size_t n = std::min(kMaxPieceSize, packetSize - at);
    header.length = static_cast<std::uint32_t>(n);
    const std::string encoded = EncodeHeader(header);
    std::array<char, kHeaderSize>& slot = headers_[header.index];
    std::copy(encoded.begin(), encoded.end(), slot.begin());
    segments_.push_back({slot.data(), kHeaderSize});
    if (at < envelope_.size()) {
      const std::size_t k = std::min(envelope_.size(), at + n) - at;
      segments_.push_back({envelope_.data() + at, k});
    }
    const std::size_t textFrom = std::max(at, envelope_.size()) - envelope_.size();
    const std::size_t textTo = at + n - envelope_.size();
    if (at + n > envelope_.size() && textTo > textFrom)
      segments_.push_back({const_cast<char*>(text.data()) + textFrom, textTo - textFrom});
    ++header.index;
  }
  size_ = left_ = packetSize + pieces * kHeaderSize;
}

std::size_t FramedText::Gather(iovec* out, std::size_t max) const {
  std::size_t n = 0;
  for (std::size_t i = next_; i < segments_.size() && n < max; ++i, ++n) {
    out[n] = segments_[i];
    if (i == next_) {
      out[n].iov_base = static_cast<char*>(out[n].iov_base) + offset_;
      out[n].iov_len -= offset_;
    }
  }
  return n;
}

void FramedText::Advance(std::size_t written) {
  written = std::min(written, left_);
  left_ -= written;
  while (written > 0) {
    const std::size_t rest = segments_[next_].iov_len - offset_;
    if (written < rest) {
      offset_ += written;
      return;
    }
    written -= rest;
    offset_ = 0;
    ++next_;
  }
}

void Reassembler::DiscardAll() {
  header_.clear();
  pieceLength_ = pieceLeft_ = 0;
  DropCollection();
}

void Reassembler::DropCollection() {
  std::string().swap(collected_);  // give the memory back: an idle link should not keep a large packet's room
  collecting_ = false;
  pieceKept_ = false;
}

void Reassembler::IdleTick() {
  if (finished_) return;
  if (++idleWaits_ > kMaxIdleWaits) {
    DiscardAll();
    idleWaits_ = 0;
  }
}

void Reassembler::Feed(std::string_view bytes, std::vector<Item>& out) {
  if (finished_ || bytes.empty()) return;
  idleWaits_ = 0;
  bool afterCompleteSubPacket = false;
  bool discard = false;
  while (!finished_ && !bytes.empty()) {
    if (pieceLeft_ > 0) {
      const std::size_t n = std::min(pieceLeft_, bytes.size());
      if (pieceKept_) {
        GrowCollection(collected_.size() + n);
        collected_.append(bytes.substr(0, n));
      }
      bytes.remove_prefix(n);
      pieceLeft_ -= n;
      if (pieceLeft_ > 0) break;  // wait for the rest of the piece
      FinishPiece(out);
      afterCompleteSubPacket = true;
      idleWaits_ = 0;
      continue;
    }
    // A header is judged only once all its 20 bytes are here, also when they come in several reads.
    std::string_view header;
    if (header_.empty() && bytes.size() >= kHeaderSize) {
      header = bytes.substr(0, kHeaderSize);
    } else {
      const std::size_t n = std::min(kHeaderSize - header_.size(), bytes.size());
      header_.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
      if (header_.size() < kHeaderSize) break;
      header = header_;
    }
    if (header.substr(0, 4) != kMagic) {
      if (afterCompleteSubPacket) {
        finished_ = true;
        out.push_back({Item::Kind::ConnectionEnds, {}});
      } else {
        discard = true;
      }
      break;
    }
    SubPacketHeader parsed;
    parsed.number = std::string(header.substr(4, 4));
    parsed.total = GetU32(header, 8);
    parsed.index = GetU32(header, 12);
    parsed.length = GetU32(header, 16);
    // A header no sender of ours would write: drop it like garbage before trusting its numbers.
    if (parsed.length == 0 || parsed.length > kMaxPieceSize || parsed.total > kMaxPacketSize) {
      discard = true;
      break;
    }
    if (header.data() == header_.data()) {
      header_.clear();
    } else {
      bytes.remove_prefix(kHeaderSize);
    }
    StartPiece(parsed);
  }
  if (finished_ || discard) DiscardAll();
}

void Reassembler::StartPiece(const SubPacketHeader& header) {
  const bool continues = collecting_ && header.number == lastNumber_ && header.index == lastIndex_ + 1;
  if (!continues) collected_.clear();
  collecting_ = true;
  lastNumber_ = header.number;
  lastIndex_ = header.index;
  pieceTotal_ = header.total;
  pieceLength_ = pieceLeft_ = header.length;
  pieceKept_ = collected_.size() + header.length <= kMaxPacketSize;
  if (!pieceKept_) {
    // No header may state more than the cap, so this collection can never complete: skip the piece's bytes
    // rather than grow.
    DropCollection();
  }
}

void Reassembler::GrowCollection(std::size_t needed) {
  if (needed <= collected_.capacity()) return;
  std::size_t room = std::max(2 * collected_.capacity(), needed);
  // Once a packet has sent real bytes, its stated total gets room at once, so a large text is not copied
  // again and again as it grows; a header alone reserves nothing.
  if (needed >= kTrustStatedTotalAfter)
    room = std::max<std::size_t>(room, std::min<std::size_t>(pieceTotal_, kMaxReservation));
  collected_.reserve(std::min(room, kMaxPacketSize));  // never past the cap the collection is held to
}

void Reassembler::FinishPiece(std::vector<Item>& out) {
  pieceLength_ = 0;
  if (!pieceKept_) return;
  pieceKept_ = false;
  if (collected_.size() == pieceTotal_) {
    std::string packet = std::move(collected_);
    collected_ = std::string();
    collecting_ = false;
    OpenPacket(std::move(packet), out);
  }
  // Otherwise keep collecting, also past this piece's total: a later piece may state a larger one.
}

void Reassembler::OpenPacket(std::string&& whole, std::vector<Item>& out) {
  std::string_view packet = whole;
  while (packet.size() >= 20 && packet.substr(0, 4) == "<Msg") {
    std::size_t pos = 9;
    std::uint64_t length = 0;
    std::size_t digits = 0;
    bool valid = true;
    while (pos < packet.size() && packet[pos] != '<') {
      const char c = packet[pos];
      if (c < '0' || c > '9') {
        valid = false;
        break;
      }
      length = length * 10 + static_cast<std::uint64_t>(c - '0');
      if (length > packet.size()) {  // cannot fit; also keeps the sum below from overflowing
        valid = false;
        break;
      }
      ++digits;
      ++pos;
    }
    if (!valid || pos >= packet.size()) return;
    const std::size_t envelope = 19 + digits;
    if (packet.size() < envelope || packet.size() - envelope < length) return;
    if (length == 0) {
      finished_ = true;
      out.push_back({Item::Kind::CloseRequest, {}});
      return;
    }
    if (packet.size() == envelope + length && packet.data() == whole.data()) {
      // The usual case, one text per packet: hand over the buffer instead of copying a large text.
      whole.erase(0, envelope);
      out.push_back({Item::Kind::Text, std::move(whole)});
      return;
    }
    out.push_back({Item::Kind::Text, std::string(packet.substr(envelope, length))});
    packet.remove_prefix(envelope + length);
  }
}

}  // namespace qarnis::link

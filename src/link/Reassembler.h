#pragma once
// The link's framing: a text travels in a packet (an envelope "<MsgNNNN>len</MsgNNNN>" and the text), cut
// into sub-packets of at most 8192 bytes behind a 20-byte header. The Reassembler turns a received byte
// stream back into texts; it knows nothing of sockets so tests and the fuzzer feed it directly.
#include <sys/uio.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qarnis::link {

inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kMaxPieceSize = 8192;
// Far above any packet the server sends; a header claiming more is treated as garbage.
inline constexpr std::size_t kMaxPacketSize = 64u * 1024u * 1024u;
// A packet's stated total is reserved at once (up to kMaxReservation) only after this many of its bytes came;
// before that, and past it, the packet's room grows with its bytes.
inline constexpr std::size_t kTrustStatedTotalAfter = 64u * 1024u;
inline constexpr std::size_t kMaxReservation = 16u * 1024u * 1024u;
inline constexpr std::size_t kReadChunkSize = 10240;
// More empty waits in a row than this discard a collection that has stalled.
inline constexpr int kMaxIdleWaits = 20;

// Numbers the packets sent: starts at 10, the first number is "0011", after "9999" comes "0010".
class MessageCounter {
 public:
  std::string Next();  // four ASCII digits

 private:
  int value_ = 10;
};

// "<Msg" number ">" length "</Msg" number ">" followed by the text.
std::string BuildPacket(std::string_view number, std::string_view text);
// The packet cut into sub-packets (header + piece), in order.
std::vector<std::string> CutIntoSubPackets(std::string_view number, std::string_view packet);
// All sub-packets of the text's packet, concatenated: the bytes that go on the wire.
std::string FramePacket(std::string_view number, std::string_view text);

// The same wire bytes as FramePacket, as segments for vectored writes: the headers and the envelope are built
// here, the text's bytes are pointed at where they are, so a large text is never copied to be framed. The
// text must outlive this object.
class FramedText {
 public:
  FramedText(std::string_view number, std::string_view text);
  FramedText(const FramedText&) = delete;
  FramedText& operator=(const FramedText&) = delete;

  // Fills up to `max` segments from the first byte not yet written; returns how many.
  std::size_t Gather(iovec* out, std::size_t max) const;
  std::size_t SegmentsLeft() const { return segments_.size() - next_; }
  // `written` more bytes went out (at most what is left).
  void Advance(std::size_t written);
  bool Done() const { return left_ == 0; }
  std::size_t Size() const { return size_; }
  std::size_t Written() const { return size_ - left_; }

 private:
  std::string envelope_;
  std::vector<std::array<char, 20>> headers_;
  std::vector<iovec> segments_;
  std::size_t next_ = 0;    // first segment not fully written
  std::size_t offset_ = 0;  // bytes of it already written
  std::size_t size_ = 0;
  std::size_t left_ = 0;
};

struct SubPacketHeader {
  std::string number;  // 4 bytes as received
  std::uint32_t total = 0;
  std::uint32_t index = 0;
  std::uint32_t length = 0;
};
std::string EncodeHeader(const SubPacketHeader& header);

class Reassembler {
 public:
  struct Item {
    enum class Kind {
      Text,            // a received text
      CloseRequest,    // a packet of stated length 0: the server asks to close
      ConnectionEnds,  // garbage after a complete sub-packet: the stream can no longer be trusted
    };
    Kind kind = Kind::Text;
    std::string bytes;
  };

  // Feeds bytes read from the stream; appends what they complete to `out`, in order. After a CloseRequest
  // or ConnectionEnds the reassembler is finished and ignores all further input. The bytes of a piece go
  // straight to its packet as they arrive; only an unfinished header is held back.
  void Feed(std::string_view bytes, std::vector<Item>& out);
  // One wait for data that ended empty. More than kMaxIdleWaits in a row discard the pending bytes and the
  // pieces collected so far.
  void IdleTick();

  bool Finished() const { return finished_; }
  // Received bytes that are not yet part of a complete sub-packet: an unfinished header and piece.
  std::size_t PendingBytes() const { return header_.size() + (pieceLength_ - pieceLeft_); }
  // Bytes of the complete pieces of the packet being collected.
  std::size_t CollectedBytes() const {
    return collected_.size() - (pieceKept_ ? pieceLength_ - pieceLeft_ : 0);
  }
  // Memory the reassembler holds for its buffers, whatever they contain.
  std::size_t HeldCapacity() const { return header_.capacity() + collected_.capacity(); }

 private:
  void DiscardAll();
  void DropCollection();
  // A valid header: its piece starts, continuing the collection or starting a new one.
  void StartPiece(const SubPacketHeader& header);
  void GrowCollection(std::size_t needed);
  void FinishPiece(std::vector<Item>& out);
  void OpenPacket(std::string&& packet, std::vector<Item>& out);

  std::string header_;  // fewer than kHeaderSize bytes of a header not yet complete
  std::string collected_;
  bool collecting_ = false;
  std::string lastNumber_;
  std::uint32_t lastIndex_ = 0;
  std::uint32_t pieceTotal_ = 0;  // the total stated by the piece being received
  std::size_t pieceLength_ = 0;   // its length, and how many of its bytes are still to come
  std::size_t pieceLeft_ = 0;
  bool pieceKept_ = false;  // false when its packet can never complete and its bytes are skipped
  int idleWaits_ = 0;
  bool finished_ = false;
};

}  // namespace qarnis::link

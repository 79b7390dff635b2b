/*
 * Tests the link framing. A packet is an envelope around a text, cut into sub-packets that each
 * carry a 20-byte header, and Reassembler puts the stream back together into items. Fixed tests
 * check the bytes on the wire and the message counter. The parameterised ReassemblyCases feed byte
 * streams in given chunks and compare the items that come out, and whether the link ended. Further
 * tests bound memory against headers that promise more than arrives, check the idle limit for
 * stalled collections, and check that FramedText's vectored writes match the cut sub-packets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "link/Reassembler.h"

namespace qarnis::link {
namespace {

using Kind = Reassembler::Item::Kind;

// Upper-case hex pairs separated by single spaces, so a mismatch shows byte by byte in the
// failure; e.g. bytes 0x01 0xFF give "01 FF".
std::string Hex(std::string_view bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    // The high nibble is written first, then the low one.
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Builds one sub-packet by hand: a header with the given number, total and index, whose piece
// length is the piece's own size, followed by the piece. This lets a case state any total or
// index, true or not.
std::string Sub(std::string_view number, std::uint32_t total, std::uint32_t index, std::string_view piece) {
  return EncodeHeader({std::string(number), total, index, static_cast<std::uint32_t>(piece.size())}) +
         std::string(piece);
}

TEST(Framing, FirstKeepAliveIsTheFortyTwoBytesOfTheWorkedExample) {
  // A fresh counter starts at 0011, as the counter test below shows.
  MessageCounter counter;
  const std::string wire = FramePacket(counter.Next(), "cs");
  EXPECT_EQ(Hex(wire),
            "45 4D 53 47 30 30 31 31 16 00 00 00 00 00 00 00 16 00 00 00 " + Hex("<Msg0011>2</Msg0011>cs"));
  EXPECT_EQ(wire.size(), 42u);
}

TEST(Framing, CounterRunsFrom0011To9999ThenWrapsTo0010) {
  MessageCounter counter;
  std::vector<std::string> numbers;
  // 9991 numbers: 0011 to 9999 are 9989 of them, then the wrap gives 0010 and then 0011 again.
  for (int i = 0; i < 9991; ++i) numbers.push_back(counter.Next());
  EXPECT_EQ(numbers[0], "0011");
  EXPECT_EQ(numbers[1], "0012");
  EXPECT_EQ(numbers[9988], "9999");  // the 9989th
  EXPECT_EQ(numbers[9989], "0010");  // the 9990th
  EXPECT_EQ(numbers[9990], "0011");
}

TEST(Framing, PacketOf8193BytesTravelsAsPieces8192And1) {
  // Envelope of a 8172-byte text: "<Msg0042>8172</Msg0042>" is 23 bytes -> 8195; aim for exactly 8193.
  const std::string text(8193 - 23, 'x');
  const std::string packet = BuildPacket("0042", text);
  ASSERT_EQ(packet.size(), 8193u);
  // A piece holds at most 8192 bytes, so the 8193rd byte needs a second sub-packet of its own.
  const std::vector<std::string> subs = CutIntoSubPackets("0042", packet);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].size(), 20u + 8192u);
  EXPECT_EQ(subs[1].size(), 20u + 1u);
  EXPECT_EQ(Hex(subs[0].substr(8, 12)), "01 20 00 00 00 00 00 00 00 20 00 00");
  EXPECT_EQ(Hex(subs[1].substr(8, 12)), "01 20 00 00 01 00 00 00 01 00 00 00");

  Reassembler r;
  std::vector<Reassembler::Item> items;
  r.Feed(subs[0], items);
  // The first piece alone completes nothing: the packet waits for its second piece.
  EXPECT_TRUE(items.empty());
  r.Feed(subs[1], items);
  ASSERT_EQ(items.size(), 1u);
  // The item carries the text inside the envelope, not the envelope itself.
  EXPECT_EQ(items[0].bytes, text);
}

// Streams fed to a fresh reassembler in the given chunks, and what must come out.
struct StreamCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::pair<Kind, std::string>> expected;
  bool finished;
};

// Each StreamCase below becomes one test, named by its name field.
class ReassemblyCases : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReassemblyCases, YieldsExactlyTheExpectedItems) {
  const StreamCase& c = GetParam();
  Reassembler r;
  std::vector<Reassembler::Item> items;
  // All chunks feed one item vector, so order is checked across chunk boundaries too.
  for (const std::string& chunk : c.chunks) r.Feed(chunk, items);
  std::vector<std::pair<Kind, std::string>> got;
  for (auto& i : items) got.emplace_back(i.kind, i.bytes);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(r.Finished(), c.finished);
}

// Packet gives the envelope alone. Whole gives the full wire bytes, all its sub-packets joined,
// which the vectored-write test shows equal to the cut sub-packets.
std::string Packet(std::string_view number, std::string_view text) { return BuildPacket(number, text); }
std::string Whole(std::string_view number, std::string_view text) { return FramePacket(number, text); }
std::string Bytes(std::size_t n, char c) { return std::string(n, c); }

// 9000 bytes is more than one 8192-byte piece, so any packet holding it takes at least two
// sub-packets.
const std::string kLong(9000, 'L');

// The cases show these rules. Garbage before any sub-packet is skipped. 20 or more garbage bytes
// right after a complete sub-packet end the link, while fewer wait and are then discarded. A
// stated length of 0 is a close request that ends the link, and nothing after it is delivered.
// Envelopes with a bad or overlong length are dropped. A piece length of 0 or over 8192, or a
// total over 64 MiB, is garbage. A later piece may raise the total only with the next index and
// the same number.
INSTANTIATE_TEST_SUITE_P(
    Streams, ReassemblyCases,
    ::testing::Values(
        StreamCase{"OneText", {Whole("0011", "hello")}, {{Kind::Text, "hello"}}, false},
        StreamCase{"TwoSubPacketsInOneRead",
                   {Whole("0011", "first") + Whole("0012", "second")},
                   {{Kind::Text, "first"}, {Kind::Text, "second"}},
                   false},
        StreamCase{"ByteByByte",
                   [] {
                     std::vector<std::string> v;
                     // Every byte is a chunk of its own, so the header and the envelope arrive
                     // split at every position.
                     for (char ch : Whole("0011", "slow")) v.emplace_back(1, ch);
                     return v;
                   }(),
                   {{Kind::Text, "slow"}},
                   false},
        StreamCase{"InterleavedPiecesOfTwoPacketsRestartEachOther",
                   [] {
                     // The pieces alternate between two numbers, so each piece restarts the
                     // collection of the other and neither packet completes: no items come out.
                     const std::string a = Packet("0021", kLong), b = Packet("0022", kLong);
                     const auto sa = CutIntoSubPackets("0021", a), sb = CutIntoSubPackets("0022", b);
                     return std::vector<std::string>{sa[0] + sb[0] + sa[1] + sb[1]};
                   }(),
                   {},
                   false},
        StreamCase{"GarbageAtTheStartIsDiscardedAndTheLinkStays",
                   {Bytes(25, 'g'), Whole("0011", "after")},
                   {{Kind::Text, "after"}},
                   false},
        StreamCase{"GarbageAfterACompleteSubPacketEndsTheConnection",
                   {Whole("0011", "kept") + Bytes(20, 'g')},
                   {{Kind::Text, "kept"}, {Kind::ConnectionEnds, ""}},
                   true},
        StreamCase{"FewerThan20GarbageBytesAfterASubPacketWaitThenAreDiscarded",
                   {Whole("0011", "kept") + Bytes(19, 'g'), Bytes(5, 'g'), Whole("0012", "next")},
                   {{Kind::Text, "kept"}, {Kind::Text, "next"}},
                   false},
        StreamCase{"StatedLengthZeroIsACloseRequest",
                   {Sub("0123", 20, 0, "<Msg0123>0</Msg0123>") + Whole("0124", "ignored")},
                   {{Kind::CloseRequest, ""}},
                   true},
        StreamCase{"TextsBeforeACloseComeFirst",
                   {Whole("0011", "a") + Whole("0012", "b") + Sub("0123", 20, 0, "<Msg0123>0</Msg0123>")},
                   {{Kind::Text, "a"}, {Kind::Text, "b"}, {Kind::CloseRequest, ""}},
                   true},
        StreamCase{"TwoEnvelopesInOnePacket",
                   {[] {
                     // Two whole envelopes travel as one piece whose total equals its size, so a
                     // single sub-packet completes the packet and each envelope gives a text.
                     const std::string p = Packet("0031", "one") + Packet("0032", "two");
                     return Sub("0031", static_cast<std::uint32_t>(p.size()), 0, p);
                   }()},
                   {{Kind::Text, "one"}, {Kind::Text, "two"}},
                   false},
        StreamCase{"EnvelopeWithNonDigitLengthIsDropped",
                   {Sub("0041", 22, 0, "<Msg0041>x</Msg0041>ab") + Whole("0042", "ok")},
                   {{Kind::Text, "ok"}},
                   false},
        StreamCase{"StatedLengthBeyondThePacketIsDropped",
                   {Sub("0041", 22, 0, "<Msg0041>9</Msg0041>ab") + Whole("0042", "ok")},
                   {{Kind::Text, "ok"}},
                   false},
        StreamCase{"TextWithAZeroByteIsKeptWhole",
                   {Whole("0011", std::string("ab\0cd", 5))},
                   {{Kind::Text, std::string("ab\0cd", 5)}},
                   false},
        StreamCase{"PieceLengthZeroIsGarbage",
                   {Sub("0011", 5, 0, ""), Whole("0012", "ok")},
                   {{Kind::Text, "ok"}},
                   false},
        StreamCase{"PieceLengthAbove8192IsGarbage",
                   {EncodeHeader({"0011", 9000, 0, 8193}) + Bytes(100, 'p'), Whole("0012", "ok")},
                   {{Kind::Text, "ok"}},
                   false},
        // Dropped like any header no sender writes; it follows a sub-packet, but it is no garbage to end on.
        StreamCase{"PieceLengthAllOnesRightAfterACompleteSubPacket",
                   {Whole("0011", "kept") + EncodeHeader({"0012", 100, 0, 0xFFFFFFFFu}) + Bytes(30, 'x'),
                    Whole("0013", "next")},
                   {{Kind::Text, "kept"}, {Kind::Text, "next"}},
                   false},
        StreamCase{"AllOnesHeaderSplitAcrossReadsAfterASubPacket",
                   {Whole("0011", "kept") + EncodeHeader({"0012", 0xFFFFFFFFu, 0, 0xFFFFFFFFu}).substr(0, 9),
                    EncodeHeader({"0012", 0xFFFFFFFFu, 0, 0xFFFFFFFFu}).substr(9), Whole("0013", "next")},
                   {{Kind::Text, "kept"}, {Kind::Text, "next"}},
                   false},
        StreamCase{
            "TotalAbove64MiBIsGarbage",
            {EncodeHeader({"0011", 64u * 1024u * 1024u + 1u, 0, 10}) + Bytes(10, 'p'), Whole("0012", "ok")},
            {{Kind::Text, "ok"}},
            false},
        StreamCase{"PiecesBeyondTheTotalStartAfresh",
                   {Sub("0011", 3, 0, "<Msg0011>2</Msg0011>zz"), Whole("0012", "ok")},
                   {{Kind::Text, "ok"}},
                   false},
        // The total of the latest piece decides, so a collection already past an older total goes on.
        StreamCase{"LaterPieceWithALargerTotalCompletesThePacket",
                   {Sub("0071", 10, 0, "<Msg0071>6</Msg"), Sub("0071", 26, 1, "0071>growth")},
                   {{Kind::Text, "growth"}},
                   false},
        StreamCase{"LargerTotalInTheSameReadAsTheFirstPiece",
                   {Sub("0071", 1, 0, "<Msg0071>6</Msg") + Sub("0071", 20, 1, "0071") +
                    Sub("0071", 26, 2, ">growth")},
                   {{Kind::Text, "growth"}},
                   false},
        StreamCase{
            "LargerTotalWithASkippedIndexStartsAfresh",
            {Sub("0071", 10, 0, "<Msg0071>6</Msg"), Sub("0071", 26, 2, "0071>growth"), Whole("0072", "ok")},
            {{Kind::Text, "ok"}},
            false},
        StreamCase{
            "LargerTotalUnderAnotherNumberStartsAfresh",
            {Sub("0071", 10, 0, "<Msg0071>6</Msg"), Sub("0073", 26, 1, "0071>growth"), Whole("0072", "ok")},
            {{Kind::Text, "ok"}},
            false},
        StreamCase{
            "PastTheTotalAndNoLargerOneFollowsNothingComes",
            {Sub("0071", 10, 0, "<Msg0071>6</Msg"), Sub("0071", 10, 1, "0071>growth"), Whole("0072", "ok")},
            {{Kind::Text, "ok"}},
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reassembly, StalledCollectionIsDiscardedAfterMoreThan20EmptyWaits) {
  struct Case {
    int ticks;
    bool delivered;
  };
  // 20 empty ticks are still allowed. After the 21st the half-collected packet is discarded, its
  // remaining bytes no longer fit anything, and nothing is delivered.
  for (const Case c : {Case{20, true}, Case{21, false}}) {
    const std::string packet = BuildPacket("0051", kLong);
    const auto subs = CutIntoSubPackets("0051", packet);
    Reassembler r;
    std::vector<Reassembler::Item> items;
    // The second sub-packet is cut after 10 bytes, inside its 20-byte header, so the collection
    // stalls in the middle of a header.
    r.Feed(subs[0] + subs[1].substr(0, 10), items);
    for (int i = 0; i < c.ticks; ++i) r.IdleTick();
    r.Feed(subs[1].substr(10), items);
    EXPECT_EQ(items.size(), c.delivered ? 1u : 0u) << c.ticks << " ticks";
    EXPECT_FALSE(r.Finished());
    // The link goes on: the next packet arrives whole.
    r.Feed(FramePacket("0052", "next"), items);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().bytes, "next");
  }
}

TEST(Reassembly, HostileHeaderNeverMakesItHoldMoreThanWhatArrived) {
  Reassembler r;
  std::vector<Reassembler::Item> items;
  // A header promising 64 MiB and feeding only small pieces: memory follows the bytes, not the promise.
  const std::uint32_t total = 64u * 1024u * 1024u;
  for (std::uint32_t i = 0; i < 50; ++i) {
    r.Feed(Sub("0061", total, i, std::string(8192, 'h')), items);
    // Until real bytes of it came, the stated total reserves nothing: the room follows what arrived.
    if ((i + 1) * 8192u < kTrustStatedTotalAfter) {
      EXPECT_LE(r.HeldCapacity(), 2u * (i + 1) * 8192u + 64u);
    }
  }
  // Past the threshold, what is held is capped at kMaxReservation however large the stated total
  // is.
  EXPECT_LE(r.HeldCapacity(), kMaxReservation + 64u);
  EXPECT_TRUE(items.empty());
  // All 50 pieces of 8192 bytes, 409600 in all, are collected, and none of them completes the 64
  // MiB total.
  EXPECT_EQ(r.CollectedBytes(), 50u * 8192u);
  // At most one header and one piece may be waiting unparsed at any time.
  EXPECT_LE(r.PendingBytes(), kHeaderSize + kMaxPieceSize);
}

TEST(Reassembly, CollectionPastTheLargestPossibleTotalIsDropped) {
  Reassembler r;
  std::vector<Reassembler::Item> items;
  // The first piece already overshoots its own total; the rest state the largest total there may be and
  // carry the collection past it, where no later piece can ever complete it.
  r.Feed(Sub("0081", 50, 0, std::string(100, 'c')), items);
  const std::string piece(kMaxPieceSize, 'c');
  const std::uint32_t total = kMaxPacketSize;
  std::uint32_t index = 1;
  // The full pieces after the first 100 bytes carry the collection past kMaxPacketSize, where it
  // is dropped, so CollectedBytes reads 0 afterwards.
  for (; index <= kMaxPacketSize / kMaxPieceSize; ++index) r.Feed(Sub("0081", total, index, piece), items);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(r.CollectedBytes(), 0u);
  // The stream goes on with the next packet.
  r.Feed(FramePacket("0082", "next"), items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].bytes, "next");
}

// Feeds the reassembler the way the link reads: at most kReadChunkSize bytes at a time.
class ChunkedFeed {
 public:
  // The reassembler is held by reference and must outlive the feed.
  explicit ChunkedFeed(Reassembler& r) : r_(r) {}
  // Only whole chunks are fed while bytes are added. A shorter remainder waits for more bytes or
  // for Flush.
  void Add(const std::string& bytes) {
    buffer_ += bytes;
    while (buffer_.size() >= kReadChunkSize) Flush(kReadChunkSize);
  }
  // The default npos feeds everything buffered. The maxima of held capacity and pending bytes are
  // sampled after every call, even one that feeds nothing.
  void Flush(std::size_t n = std::string::npos) {
    n = std::min(n, buffer_.size());
    if (n > 0) r_.Feed(std::string_view(buffer_).substr(0, n), items);
    buffer_.erase(0, n);
    maxHeld = std::max(maxHeld, r_.HeldCapacity());
    maxPending = std::max(maxPending, r_.PendingBytes());
  }
  std::vector<Reassembler::Item> items;
  std::size_t maxHeld = 0;
  std::size_t maxPending = 0;

 private:
  Reassembler& r_;
  std::string buffer_;
};

TEST(Reassembly, PacketKeptJustShortOfTheCapNeverGrowsMemoryPastIt) {
  // Each round states a total one byte under the cap and sends pieces that stop one byte short of it, then
  // a piece that would overshoot: the round's collection can never complete and starts over.
  const std::uint32_t total = kMaxPacketSize - 1;
  const std::string piece(kMaxPieceSize, 'h');
  Reassembler r;
  ChunkedFeed feed(r);
  for (int round = 0; round < 2; ++round) {
    const std::string number = round == 0 ? "0061" : "0062";
    std::uint32_t index = 0;
    std::size_t sent = 0;
    // Full pieces are sent while one more still stays under the total. The last piece is cut to
    // total - 1 - sent bytes, so exactly total - 1 bytes are collected.
    while (sent + kMaxPieceSize < total) {
      feed.Add(Sub(number, total, index++, piece));
      sent += kMaxPieceSize;
    }
    feed.Add(Sub(number, total, index++, piece.substr(0, total - 1 - sent)));
    feed.Flush();
    EXPECT_EQ(r.CollectedBytes(), total - 1u) << "round " << round;
    // A full piece now takes the collection past its total, and since no larger total follows it
    // is dropped, so CollectedBytes goes back to 0.
    feed.Add(Sub(number, total, index, piece));
    feed.Flush();
    EXPECT_EQ(r.CollectedBytes(), 0u) << "round " << round;
  }
  EXPECT_TRUE(feed.items.empty());
  EXPECT_FALSE(r.Finished());
  // Across both rounds, held memory never goes past the cap plus 64 bytes.
  EXPECT_LE(feed.maxHeld, kMaxPacketSize + 64u);
  EXPECT_LT(feed.maxPending, kHeaderSize + kMaxPieceSize);
  // Nothing of it is kept afterwards, and the stream goes on.
  feed.Add(FramePacket("0063", "next"));
  feed.Flush();
  ASSERT_EQ(feed.items.size(), 1u);
  EXPECT_EQ(feed.items[0].bytes, "next");
  // Less than 1 KiB is held after a small packet, so the buffer of the large collection was not
  // kept.
  EXPECT_LT(r.HeldCapacity(), 1024u);
}

TEST(Reassembly, AllOnesPieceLengthAfterASubPacketHoldsNothing) {
  Reassembler r;
  std::vector<Reassembler::Item> items;
  // The all-ones piece length cannot be honoured. The header and the 9000 bytes after it are
  // dropped without being held, and the link stays open because this is not garbage to end on.
  r.Feed(Whole("0011", "kept") + EncodeHeader({"0012", 100, 0, 0xFFFFFFFFu}) + Bytes(9000, 'x'), items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(r.Finished());
  EXPECT_EQ(r.PendingBytes(), 0u);
  EXPECT_LT(r.HeldCapacity(), 1024u);
}

// The vectored form of a packet must put exactly the bytes of the cut sub-packets on the wire, whatever the
// sizes of the writes that take them.
TEST(Framing, GatheredSegmentsAreTheSubPacketsWhateverTheWriteSizes) {
  // A fixed seed gives the same random texts and write sizes on every run, so a failure repeats.
  std::mt19937 random(7);
  // The sizes sit around the piece limit for a 23-byte envelope: 8192 - 23 fills one piece
  // exactly, while 8193 - 23 and 8192 - 20 spill into a second. 1 byte and a megabyte cover the
  // two ends.
  for (const std::size_t size : {std::size_t{1}, std::size_t{8192 - 23}, std::size_t{8193 - 23},
                                 std::size_t{8192 - 20}, std::size_t{3 * 8192}, std::size_t{1024 * 1024}}) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    std::string expected;
    for (const std::string& sub : CutIntoSubPackets("0042", BuildPacket("0042", text))) expected += sub;
    // With 1, 3 and 1024 segments offered per call, Gather must cut its output to fit the room it
    // is given.
    for (const std::size_t maxSegments : {std::size_t{1}, std::size_t{3}, std::size_t{1024}}) {
      FramedText framed("0042", text);
      EXPECT_EQ(framed.Size(), expected.size());
      std::string wire;
      while (!framed.Done()) {
        std::vector<iovec> segments(maxSegments);
        // Gather returns how many segments it filled, and that must be more than 0 while the text
        // is not Done.
        const std::size_t n = framed.Gather(segments.data(), segments.size());
        ASSERT_GT(n, 0u);
        std::string offered;
        for (std::size_t i = 0; i < n; ++i)
          offered.append(static_cast<const char*>(segments[i].iov_base), segments[i].iov_len);
        // A write takes any part of what it is offered.
        const std::size_t taken = std::min<std::size_t>(offered.size(), 1 + random() % 9000);
        wire += offered.substr(0, taken);
        framed.Advance(taken);
        EXPECT_EQ(framed.Written(), wire.size());
      }
      EXPECT_EQ(wire, expected) << size << " bytes, " << maxSegments << " segments a write";
    }
    // The one-string FramePacket must give the same bytes.
    EXPECT_EQ(FramePacket("0042", text), expected);
  }
}

TEST(Reassembly, BurstOf200TextsComesOutInOrder) {
  std::string stream;
  MessageCounter counter;
  for (int i = 0; i < 200; ++i) stream += FramePacket(counter.Next(), "text " + std::to_string(i));
  Reassembler r;
  std::vector<Reassembler::Item> items;
  // Feeding in kReadChunkSize slices splits texts at arbitrary points across Feed calls.
  for (std::size_t at = 0; at < stream.size(); at += kReadChunkSize)
    r.Feed(stream.substr(at, kReadChunkSize), items);
  // All 200 texts must come out, each in the order it was sent.
  ASSERT_EQ(items.size(), 200u);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(items[static_cast<std::size_t>(i)].bytes, "text " + std::to_string(i));
}

}  // namespace
}  // namespace qarnis::link

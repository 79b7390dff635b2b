// Arbitrary server texts through the reply dispatcher into the record parsing the tips views do after it:
// first-login data, the three pushes and the special account's full history, and the same bytes as a
// history file's track record. No crash, no sanitizer report, every parsed field is the piece of its line it
// claims to be, counts never exceed the records and the hit rate is a number from 0 to 100.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "link/Messages.h"
#include "link/ReplyDispatcher.h"
#include "text/GbkText.h"
#include "tips/HitRate.h"
#include "tips/RecordFile.h"
#include "tips/TipRecords.h"
#include "tips/TrackRecord.h"
#include "tips/TrackRecordText.h"

namespace {

using namespace qarnis;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The fields up to the last non-empty one, joined again, start the line and end at its end or a separator.
template <std::size_t N>
void CheckPieces(std::string_view line, const std::array<std::string, N>& fields, std::string_view sep) {
  std::size_t last = N;
  while (last > 0 && fields[last - 1].empty()) --last;
  std::string joined;
  for (std::size_t i = 0; i < last; ++i) {
    if (i > 0) joined += sep;
    joined += fields[i];
  }
  Check(line.starts_with(joined));
  const std::string_view rest = line.substr(joined.size());
  Check(rest.empty() || rest.starts_with(sep));
}

void CheckReasons(std::string_view line, const std::string& reasons) {
  if (!reasons.empty()) Check(text::Contains(line, std::string(tips::kRecordMarker) + reasons));
}

void TipLines(std::string_view holder) {
  for (std::string_view line : text::SplitViews(holder, tips::kLineBreak)) {
    const tips::TipRecord record = tips::ParseTipRecord(line);
    CheckPieces(line, record.fields, tips::kFieldComma);
    CheckReasons(line, record.reasons);
  }
}

void CheckRate(const tips::ResultCounts& counts) {
  const std::string rate = tips::HitRateText(counts);
  Check(rate.size() >= 2 && rate.size() <= 6 && rate.back() == '%');
  const std::string number = rate.substr(0, rate.size() - 1);
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  Check(end == number.c_str() + number.size());
  Check(std::isfinite(value) && value >= 0.0 && value <= 100.0);
}

// The grid rows of a history text, every line counted as the special account's full view does.
void HistoryLines(std::string_view holder) {
  const auto lines = text::SplitViews(holder, tips::kLineBreak);
  tips::ResultCounts counts;
  for (std::string_view line : lines) {
    const tips::HistoryRecord record = tips::ParseHistoryRecord(line);
    CheckPieces(line, record.fields, tips::kFieldComma);
    CheckReasons(line, record.reasons);
    Check(record.result == tips::ClassifyResult(record.fields[tips::kResult]));
    if (record.result != tips::ResultWord::kNone)
      Check(tips::ResultWordText(record.result) == record.fields[tips::kResult]);
    counts.Add(record.result);
  }
  const long long decided = counts.win + counts.halfWin + counts.push + counts.loss + counts.halfLoss;
  Check(decided >= 0 && static_cast<std::size_t>(decided) <= lines.size());
  CheckRate(counts);
}

void NoticeLines(std::string_view holder) {
  for (std::string_view line : text::SplitViews(holder, tips::kLineBreak)) {
    const tips::NoticeRecord record = tips::ParseNoticeRecord(line);
    CheckPieces(line, std::array<std::string, 3>{record.text, record.led, record.time}, tips::kNoticeSep);
  }
}

bool LeadByteBeforeCr(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); pos += text::CharLength(text, pos))
    if (text::CharLength(text, pos) == 2 && text[pos + 1] == '\r') return true;
  return false;
}

// What a push leaves in its holder: the pushed record on top of the stored lines, the first `limit` kept.
std::string Pushed(const std::string& record, const std::string& stored, std::size_t limit) {
  const std::string content = record + std::string(tips::kLineBreak) + stored;
  const std::string kept = tips::FirstLines(content, limit);
  const std::size_t lines = text::SplitViews(kept, tips::kLineBreak).size();
  Check(limit == 0 || lines <= limit);
  Check(kept.empty() || kept.ends_with(tips::kLineBreak));
  // A lone lead byte takes the CR after it as its second byte, so that line end is no separator when read
  // again (the split's rule: a byte of 0x80 or more begins a two-byte character).
  if (!LeadByteBeforeCr(kept)) Check(tips::FirstLines(kept, limit) == kept);
  return kept;
}

class Handlings : public link::ReplyHandlings {
 public:
  std::string recommendations, history, notices;

  void ShowReplyMessage(std::string_view) override {}
  void LoginReply(const std::string& wholeText) override {
    const link::ReplyFields f = link::CutReply(wholeText);
    if (f.Keyword() == link::keyword::LoginAccepted && f.Count() > 4) HistoryLines(f[4]);
  }
  void PauseLiveFeed() override {}
  bool ReconnectMark() const override { return false; }
  void EmptyTipsHolders() override { recommendations.clear(), history.clear(), notices.clear(); }
  void ResetTipsViews() override {}
  void SetTipsHolders(const std::string& r, const std::string& h, const std::string& n) override {
    recommendations = r, history = h, notices = n;
  }
  void FillFirstLoginData() override {
    TipLines(recommendations);
    HistoryLines(history);
    NoticeLines(notices);
  }
  void NoticePush(const link::ReplyFields& f) override {
    notices = Pushed(f[1], notices, 30);
    NoticeLines(notices);
  }
  void DataPush(const link::ReplyFields& f) override { TipLines(f[1]); }
  void EmptyPush() override {}
  void HistoryPush(const link::ReplyFields& f) override {
    history = Pushed(f[1], history, 50);
    HistoryLines(history);
  }
  void RegistrationTooFast() override {}
  void RegistrationAccountExists() override {}
  void RegistrationAccepted() override {}
  void PasswordNoSuchAccount() override {}
  void PasswordChanged() override {}
  void PasswordMismatch() override {}
  void ServerNotice(const std::string&) override {}
};

// Every line is a tip or a skipped line; every tip is in each table once; the curve never goes back in time.
void TrackRecordOf(std::string_view file) {
  const tips::TrackRecord r = tips::ComputeTrackRecord(std::string(file));
  std::size_t lines = 0;
  for (std::size_t at = 0; at < file.size(); ++lines) {
    const std::size_t end = file.find('\n', at);
    at = end == std::string_view::npos ? file.size() : end + 1;
  }
  Check(static_cast<std::size_t>(r.all.records + r.skippedLines) == lines);
  const tips::ResultCounts& c = r.all.counts;
  Check(c.win + c.halfWin + c.push + c.loss + c.halfLoss + r.all.other == r.all.records);
  Check(r.all.priced <= r.all.records && r.all.priced >= 0);
  for (const auto* table : {&r.byMonth, &r.byCompetition, &r.byLine}) {
    long long sum = 0;
    for (const tips::TrackGroup& g : *table) sum += g.tally.records;
    Check(sum == r.all.records);
  }
  for (std::size_t i = 1; i < r.curve.size(); ++i) Check(r.curve[i - 1].minute <= r.curve[i].minute);
  Check(r.curve.empty() || r.curve.back().cumulative == r.all.profit);
  CheckRate(c);
  Check(tips::TrackRecordReport(r).starts_with("records\t"));
  Check(tips::TrackRecordCsv(r).starts_with("\xEF\xBB\xBF"));
  Check(tips::TrackTablesCsv(r).starts_with("\xEF\xBB\xBF"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The cut of a reply gives back its text when joined again (a final separator adds no field).
  const link::ReplyFields fields = link::CutReply(input);
  std::string joined;
  for (std::size_t i = 0; i < fields.Count(); ++i) {
    if (i > 0) joined += link::FieldSep;
    joined += fields[i];
  }
  Check(joined == input || (fields.HadSeparator() && joined + std::string(link::FieldSep) == input));

  Handlings h;
  link::DispatchReply(input, h);
  // The same bytes as the special account's whole stored history, and as one pushed text.
  HistoryLines(tips::FirstLines(input, 0));
  TrackRecordOf(input);
  h.history = std::string(input);
  h.HistoryPush(link::ReplyFields({std::string(link::keyword::HistoryPush), std::string(input)}, true));
  h.notices = std::string(input);
  h.NoticePush(link::ReplyFields({std::string(link::keyword::NoticePush), std::string(input)}, true));

  // Any counts: the rate stays a number from 0 to 100.
  if (size >= 20) {
    std::uint32_t c[5];
    std::memcpy(c, data, sizeof c);
    tips::ResultCounts counts;
    counts.win = c[0], counts.halfWin = c[1], counts.push = c[2], counts.loss = c[3], counts.halfLoss = c[4];
    CheckRate(counts);
  }
  return 0;
}

#pragma once
// The track record as text: the command line's key/value report and the two CSV exports (UTF-8 with a
// byte-order mark, so a spreadsheet on either system reads the Chinese texts; rows end with CR LF).
#include <string>
#include <string_view>

#include "tips/TrackRecord.h"

namespace qarnis::tips {

// "key<TAB>value" lines: the counts, hit rate, priced, profit, roi, average_price, the longest runs and
// the skipped lines, then one "month<TAB>YYYY-MM<TAB>N<TAB>profit<TAB>hit_rate" line per month, newest
// first (a month that cannot be told comes last as "unknown").
std::string TrackRecordReport(const TrackRecord& record);

// Every record with its settlement, in the file's order.
std::string TrackRecordCsv(const TrackRecord& record);
// The totals and the tables by month, competition and handicap line, one row each.
std::string TrackTablesCsv(const TrackRecord& record);

// One CSV cell: quoted when it holds a comma, a quote or a line break (quotes doubled). A text from the
// file that a spreadsheet would take for a formula is prefixed with an apostrophe.
std::string CsvCell(std::string_view utf8, bool fromFile);

}  // namespace qarnis::tips

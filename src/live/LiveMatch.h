#pragma once
// One match as the two live feeds describe it in one cycle, and the ten cells of its row in the live list.
// Every text is GBK, as it came from the feeds.
#include <array>
#include <cstddef>
#include <string>

namespace qarnis::live {

inline constexpr std::size_t kLiveColumnCount = 10;
// Column 9 holds the match id, the key of a row; column 0 the row's number, given once at insertion.
inline constexpr std::size_t kLiveIdColumn = 9;
inline constexpr std::size_t kLiveNumberColumn = 0;
inline constexpr std::size_t kLiveLeagueColumn = 1;
inline constexpr std::size_t kLiveTimeColumn = 2;
inline constexpr std::size_t kLiveScoreColumn = 4;

using LiveRow = std::array<std::string, kLiveColumnCount>;

// Further fields of the match feed that no column shows (the row's tooltip does): the match state, the
// half-time goals and the red cards, as texts; empty where the feed row is too short to hold them.
struct MatchDetails {
  std::string state;
  std::string halfFirstGoals;
  std::string halfSecondGoals;
  std::string redFirst;
  std::string redSecond;

  bool operator==(const MatchDetails&) const = default;
};

struct LiveMatch {
  std::string matchId;
  std::string league;
  std::string time;
  std::string firstTeam;
  std::string secondTeam;
  std::string firstGoals;
  std::string secondGoals;
  std::string handicapBefore;
  std::string handicapWords;
  std::string handicapAfter;
  std::string overUnderBefore;
  std::string overUnderWords;
  std::string overUnderAfter;
  std::string europe1;
  std::string europe2;
  std::string europe3;
  // The feed's numbers behind the two sets of words (odds fields 2 and 10), for the line's history.
  std::string handicapLine;
  std::string overUnderLine;
  MatchDetails details;
  // The kick-off date as the match feed gives it beside the time ("4-28"); no column shows it, the time
  // column sorts by it.
  std::string kickOffDate;

  bool operator==(const LiveMatch&) const = default;
};

// The cells of columns 1 to 9 for this match; column 0 is left empty (the list numbers its rows).
LiveRow LiveColumns(const LiveMatch& match);

}  // namespace qarnis::live

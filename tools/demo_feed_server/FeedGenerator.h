#pragma once
// Realistic, changing live-score feeds for the demo and the tests: an odds body of "<m>...</m>" items and a
// match body of double-quoted "^"-joined rows, both GBK. The matches come from the demo schedule, so the
// tips server's picks are among them with the same teams and kick-off, and their scores run with the clock.
#include <cstdint>
#include <string>

#include "DemoSchedule.h"

namespace qarnis::demo {

class FeedGenerator {
 public:
  // The feed lists `matchCount` matches, from those that kicked off about two slots before the clock on.
  FeedGenerator(FeedNames names, int matchCount, long long startSeconds, std::uint32_t seed = 2015,
                double timeScale = 1);

  std::string OddsBody(long long nowSeconds) const;
  std::string MatchBody(long long nowSeconds) const;
  // Random bytes with stray markers, zero bytes and broken GBK, for the garbage mode.
  static std::string Garbage(std::uint32_t seed, std::size_t size);

  // Id of the match listed at `index` while the clock is still in the first slot after the start.
  std::string MatchId(int index) const;
  int MatchCount() const { return matchCount_; }
  const DemoSchedule& Schedule() const { return schedule_; }

 private:
  // The listed window moves on one slot per slot of time since the start, so it stands still right after it.
  long long FirstSlot(long long nowSeconds) const;
  ScheduledMatch Listed(long long firstSlot, int index) const;

  DemoSchedule schedule_;
  int matchCount_;
  long long start_;
};

}  // namespace qarnis::demo

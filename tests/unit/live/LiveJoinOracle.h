#pragma once
// The live join the plain way: BuildLiveMatch item by item, each searching the whole match body. The tests
// and the fuzz target check the one-pass BuildLiveMatches against it; the benchmark measures both.
#include <string>
#include <string_view>
#include <vector>

#include "live/LiveFeed.h"

namespace qarnis::live {

inline std::vector<LiveMatch> BuildLiveMatchesPlain(const std::vector<std::string>& oddsItems,
                                                    std::string_view matchBody) {
  std::vector<LiveMatch> matches;
  for (const std::string& item : oddsItems)
    if (auto m = BuildLiveMatch(item, matchBody)) matches.push_back(std::move(*m));
  return matches;
}

}  // namespace qarnis::live

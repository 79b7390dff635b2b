// Arbitrary followed-file contents: no crash, no sanitizer report, at most the allowed number of ids, and
// what is written back reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "live/FollowedMatches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  const auto ids = qarnis::live::FollowedMatches::Parse(content);
  if (ids.size() > qarnis::live::FollowedMatches::kMaxIds) std::abort();
  for (const auto& entry : ids)
    if (!qarnis::live::FollowedMatches::UsableId(entry.first)) std::abort();
  if (qarnis::live::FollowedMatches::Parse(qarnis::live::FollowedMatches::Serialize(ids)) != ids)
    std::abort();
  return 0;
}

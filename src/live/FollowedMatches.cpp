/*
 * Holds the followed ids in memory, each with its last-seen time and the time the file holds for
 * it, and mirrors them to a tab-separated file that is written whole. Follow and Unfollow write at
 * once and undo the in-memory change if the write fails. Seen only updates memory and marks a
 * write as due. Prune and Flush write only when something is pending, and Load replaces the
 * in-memory set with the file's.
 */
#include "live/FollowedMatches.h"

#include <algorithm>

#include "settings/FileIo.h"
#include "text/GbkText.h"

namespace qarnis::live {
namespace {

// Accepts digits only, at most twelve of them, so the value cannot overflow; an empty field, a
// sign or a space fails.
bool ReadSeconds(std::string_view text, long long& out) {
  if (text.empty() || text.size() > 12) return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

FollowedMatches::FollowedMatches(std::string path) : path_(std::move(path)) {}

bool FollowedMatches::UsableId(const std::string& id) {
  // Ids are written one per line beside a tab, so only visible ASCII is kept.
  if (id.empty() || id.size() > kMaxIdBytes) return false;
  // Bytes at 0x80 and above fail this test whether char is signed or not.
  return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

std::string FollowedMatches::Serialize(const std::unordered_map<std::string, long long>& lastSeen) {
  std::vector<std::pair<std::string, long long>> sorted(lastSeen.begin(), lastSeen.end());
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  // Negative times are written as 0, because ReadSeconds accepts no minus sign.
  for (const auto& [id, seen] : sorted) out += id + "\t" + std::to_string(std::max(0LL, seen)) + "\n";
  return out;
}

std::unordered_map<std::string, long long> FollowedMatches::Parse(const std::string& content) {
  std::unordered_map<std::string, long long> out;
  for (std::string& line : text::Split(content, "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = text::Split(line, "\t");
    long long seen = 0;
    if (fields.size() != 2 || !UsableId(fields[0]) || !ReadSeconds(fields[1], seen)) continue;
    // At the cap, new ids are skipped, but a repeat of an id already held still takes the later
    // time.
    if (out.size() >= kMaxIds && out.count(fields[0]) == 0) continue;
    out[fields[0]] = seen;
  }
  return out;
}

void FollowedMatches::Load() {
  ids_.clear();
  seenPending_ = false;
  std::string content;
  if (!settings::ReadWholeFile(path_, content)) return;
  if (content.size() > kMaxFileBytes) content.resize(kMaxFileBytes);  // a cut last line is skipped
  // Both times start equal, so nothing is pending right after a load.
  for (const auto& [id, seen] : Parse(content)) ids_[id] = Entry{seen, seen};
}

std::vector<std::string> FollowedMatches::Ids() const {
  std::vector<std::string> out;
  out.reserve(ids_.size());
  for (const auto& entry : ids_) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

bool FollowedMatches::Write() {
  std::unordered_map<std::string, long long> lastSeen;
  for (const auto& [id, entry] : ids_) lastSeen[id] = entry.lastSeen;
  if (!settings::WriteWholeFileAtomically(path_, Serialize(lastSeen))) return false;
  // written moves only after a successful write, so a failed write leaves the times pending.
  for (auto& entry : ids_) entry.second.written = entry.second.lastSeen;
  seenPending_ = false;
  return true;
}

bool FollowedMatches::Follow(const std::string& id, long long now) {
  if (!UsableId(id)) return false;
  if (ids_.count(id) == 0 && ids_.size() >= kMaxIds) return false;
  // Following an id that is already followed refreshes its time.
  ids_[id].lastSeen = now;
  if (Write()) return true;
  ids_.erase(id);
  return false;
}

bool FollowedMatches::Unfollow(const std::string& id) {
  auto found = ids_.find(id);
  // An id that is not followed needs no write.
  if (found == ids_.end()) return true;
  const Entry kept = found->second;
  ids_.erase(found);
  if (Write()) return true;
  ids_[id] = kept;
  return false;
}

void FollowedMatches::Seen(const std::string& id, long long now) {
  auto found = ids_.find(id);
  if (found == ids_.end() || now <= found->second.lastSeen) return;
  found->second.lastSeen = now;
  // Example: with written at 1000 and now at 4600 the gap is 3600, so a write becomes due.
  if (now - found->second.written >= kSeenWriteSeconds) seenPending_ = true;
}

std::vector<std::string> FollowedMatches::Prune(long long now) {
  std::vector<std::string> dropped;
  for (auto it = ids_.begin(); it != ids_.end();) {
    // The test is strictly more than a day: an id seen exactly 86400 seconds ago stays.
    if (now - it->second.lastSeen > kForgetAfterSeconds) {
      dropped.push_back(it->first);
      it = ids_.erase(it);
    } else {
      ++it;
    }
  }
  // A failed write leaves seenPending_ set, so the next Prune tries again.
  if (!dropped.empty() || seenPending_) Write();
  std::sort(dropped.begin(), dropped.end());
  return dropped;
}

void FollowedMatches::Flush() {
  for (const auto& entry : ids_)
    if (entry.second.lastSeen != entry.second.written) {
      Write();
      return;
    }
}

}  // namespace qarnis::live

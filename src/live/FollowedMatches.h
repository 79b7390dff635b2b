#pragma once
// The matches the user follows, kept in a file of the client's own: one line per match id with the last
// time (Unix seconds) the id was seen in the feed. Ids the feed has not shown for a day are dropped.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace qarnis::live {

class FollowedMatches {
 public:
  static constexpr long long kForgetAfterSeconds = 24 * 60 * 60;
  // Last-seen times are written back at most this often, so a cycle does not rewrite the file.
  static constexpr long long kSeenWriteSeconds = 60 * 60;
  static constexpr std::size_t kMaxIds = 2000;
  static constexpr std::size_t kMaxIdBytes = 64;
  static constexpr std::size_t kMaxFileBytes = 256 * 1024;

  explicit FollowedMatches(std::string path);

  // Reads the file; damaged lines are skipped and a missing or unreadable file follows nothing.
  void Load();
  // Both write the file at once; false when the id cannot be kept or the file could not be written.
  bool Follow(const std::string& id, long long now);
  bool Unfollow(const std::string& id);
  bool Contains(const std::string& id) const { return ids_.count(id) != 0; }
  // A followed id is in the feed now (ids not followed are ignored).
  void Seen(const std::string& id, long long now);
  // Drops the ids not seen for a day and writes the file when anything changed enough; returns the dropped.
  std::vector<std::string> Prune(long long now);
  // Writes pending last-seen times.
  void Flush();

  std::size_t Size() const { return ids_.size(); }
  std::vector<std::string> Ids() const;
  const std::string& Path() const { return path_; }

  // The file's text for `ids`, and the reading of such a text (bad lines skipped, the later line of a
  // repeated id wins, at most kMaxIds ids).
  static std::string Serialize(const std::unordered_map<std::string, long long>& lastSeen);
  static std::unordered_map<std::string, long long> Parse(const std::string& content);
  static bool UsableId(const std::string& id);

 private:
  struct Entry {
    long long lastSeen = 0;
    long long written = 0;  // the last-seen time the file holds
  };
  bool Write();

  std::string path_;
  std::unordered_map<std::string, Entry> ids_;
  bool seenPending_ = false;
};

}  // namespace qarnis::live

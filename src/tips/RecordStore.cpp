/*
 * Keeps the store's pending state. Prepend and Replace change what waits in memory and then try
 * Flush at once. Read joins what waits to the file's current content. A failed Flush keeps
 * everything it had, so a later Flush can write it again.
 */
#include "tips/RecordStore.h"

#include <sys/stat.h>

#include "settings/FileIo.h"
#include "tips/TipRecords.h"

namespace qarnis::tips {

std::string RecordStore::Prepend(std::string_view text) {
  std::string record(text);
  record.append(kLineBreak);
  // Inserting at the front keeps the newest first: prepending "A" and then "B" makes the prefix
  // "B\r\nA\r\n".
  prefix_.insert(0, record);
  Flush();
  return Read();
}

void RecordStore::Replace(std::string_view content) {
  prefix_.clear();
  replacement_ = std::string(content);
  Flush();
}

std::string RecordStore::Read() const { return prefix_ + (replacement_ ? *replacement_ : file_.Read()); }

bool RecordStore::Flush() {
  if (!Waiting()) return true;
  std::string content;
  if (replacement_) {
    content = prefix_ + *replacement_;
  } else {
    std::string previous;
    struct stat st {};
    // Only a missing file counts as empty: one that cannot be read waits until it can.
    if (!settings::ReadWholeFile(file_.Path(), previous) && ::stat(file_.Path().c_str(), &st) == 0)
      return false;
    content = prefix_ + previous;
  }
  // On failure the prefix and the replacement are left in place for the next Flush.
  if (!file_.Replace(content)) return false;
  prefix_.clear();
  replacement_.reset();
  return true;
}

}  // namespace qarnis::tips

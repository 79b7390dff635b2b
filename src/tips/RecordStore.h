#pragma once
// One of the two record files as the client means it to be, also while the disk refuses to write it: the
// records pushed meanwhile are kept in memory, in order, and the next write that succeeds puts them in front
// of the file's content, newest first. Nothing already in the file is dropped or reordered, and a file that
// cannot be read is never replaced by the pushed records alone.
#include <optional>
#include <string>
#include <string_view>

#include "tips/RecordFile.h"

namespace qarnis::tips {

class RecordStore {
 public:
  explicit RecordStore(std::string path) : file_(std::move(path)) {}

  // Puts `text` and CR LF in front of the content; returns the content as it now stands, written or not.
  std::string Prepend(std::string_view text);
  // The content becomes `content`, exactly as given; records still waiting are superseded by it.
  void Replace(std::string_view content);
  // The content as it stands: what waits in memory in front of the file's, or the waiting replacement.
  std::string Read() const;
  // Writes what waits, when anything does; true when nothing waits any more.
  bool Flush();
  // Something has not reached the file yet.
  bool Waiting() const { return !prefix_.empty() || replacement_.has_value(); }

  const std::string& Path() const { return file_.Path(); }

 private:
  RecordFile file_;
  std::string prefix_;                      // pushed records not yet in the file, newest first, each + CR LF
  std::optional<std::string> replacement_;  // a whole content not yet in the file
};

}  // namespace qarnis::tips

// Arbitrary settings-file contents in a real file: reading any key never crashes, and writing a key (its
// section, name and value taken from the input) reads back as written while every other line of the file
// stays byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "settings/FileIo.h"
#include "settings/SettingsStore.h"

// Durability is not what is fuzzed here, and a disk flush per input would slow the run a hundredfold; the
// temporary file, the write and the rename stay real.
extern "C" int fsync(int) { return 0; }

namespace {

using qarnis::settings::SettingsStore;

void Check(bool ok) {
  if (!ok) std::abort();
}

// One folder per process, removed at exit; a plain array, so no destructor runs before the removal.
char folder[] = "/tmp/qarnis-fuzz-settings-XXXXXX";

void RemoveFolder() { std::filesystem::remove_all(folder); }

std::string Folder() {
  static const bool made = [] {
    if (::mkdtemp(folder) == nullptr) std::abort();
    std::atexit(RemoveFolder);
    return true;
  }();
  (void)made;
  return folder;
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string_view Bytes(std::size_t n) {
    n = std::min(n, size_ - pos_);
    std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }
  std::string_view Rest() { return Bytes(size_ - pos_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Names as the client uses them: letters, digits and "_", any letter case.
std::string Name(Input& in, std::size_t length) {
  static constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  std::string name;
  for (std::size_t i = 0; i < length; ++i) name += kChars[in.Byte() % kChars.size()];
  return name;
}

// A value the store can hold: one line, no blank at either end, within the read buffer.
std::string Value(std::string_view bytes) {
  std::string value(bytes.substr(0, qarnis::settings::kValueBuffer - 1));
  for (char& c : value)
    if (c == '\r' || c == '\n') c = '.';
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  return value;
}

// Lines with their "\n" (the last one may lack it).
std::vector<std::string> Lines(std::string_view content) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < content.size();) {
    const std::size_t nl = content.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? content.size() : nl + 1;
    lines.emplace_back(content.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

void WritePlain(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0);
  Check(::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()));
  ::close(fd);
}

// The only change is the key's line: replaced, or added (with the section header when the section was
// missing), and a last line without a line end then gets one.
void CheckOnlyTheKeyChanged(std::string_view before, std::string_view after, const std::string& entry,
                            const std::string& header) {
  const std::vector<std::string> b = Lines(before);
  const std::vector<std::string> a = Lines(after);
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  const std::vector<std::string> removed(b.begin() + prefix, b.end() - suffix);
  const std::vector<std::string> added(a.begin() + prefix, a.end() - suffix);
  using V = std::vector<std::string>;
  if (removed.empty() && added.empty()) {
    // The key's line was written as it already stood.
    Check(std::find(a.begin(), a.end(), entry) != a.end());
  } else if (removed.empty()) {
    Check(added == V{entry} || added == V{header, entry});
  } else {
    Check(removed.size() == 1);
    const std::string& old = removed[0];
    const bool replaced = added == V{entry} && old.find('=') != std::string::npos;
    const bool ended =
        !old.ends_with('\n') && (added == V{old + "\r\n", entry} || added == V{old + "\r\n", header, entry});
    Check(replaced || ended);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::string key = Name(in, 1 + in.Byte() % 12);
  const std::uint8_t sectionByte = in.Byte();
  const std::string section = (sectionByte & 1) ? "set" : Name(in, 1 + (sectionByte >> 1) % 6);
  const std::size_t valueLength = in.Byte();
  const std::string value = Value(in.Bytes(valueLength));
  const std::string_view content = in.Rest();

  const std::string path = Folder() + "/Winsetb.ini";
  WritePlain(path, content);
  const SettingsStore store(path, section);
  Check(store.FileExists());
  Check(store.ReadKey(key).size() < qarnis::settings::kValueBuffer);

  Check(store.WriteKey(key, value));
  Check(store.ReadKey(key) == value);
  std::string after;
  Check(qarnis::settings::ReadWholeFile(path, after));
  CheckOnlyTheKeyChanged(content, after, key + "=" + value + "\r\n", "[" + section + "]\r\n");
  return 0;
}

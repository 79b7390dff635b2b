#include "AccountBook.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "link/Messages.h"
#include "text/GbkText.h"
#include "tips/HitRate.h"

namespace qarnis::demo {

using namespace std::chrono_literals;
namespace kw = link::keyword;

std::string Reply(std::string_view keyword) { return std::string(keyword) + std::string(link::FieldSep); }

namespace {

// A GBK value that the UTF-8 accounts file can hold and give back byte for byte, on one line of its own.
bool StorableValue(const std::string& gbk) {
  for (char ch : gbk) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  }
  return text::Utf8ToGbk(text::GbkToUtf8(gbk)) == gbk;
}

}  // namespace

AccountBook::AccountBook(std::string path) : path_(std::move(path)) { Load(); }

std::string AccountBook::Login(const std::string& name, const std::string& password, const void* connection,
                               bool& accepted) {
  std::lock_guard lock(mutex_);
  accepted = false;
  auto it = accounts_.find(name);
  if (it == accounts_.end() || it->second.password != password) return Reply(kw::LoginRefused);
  if (it->second.frozen) return Reply(kw::AccountFrozen);
  auto owner = loggedIn_.find(name);
  if (owner != loggedIn_.end() && owner->second != connection) return std::string(kw::AlreadyLoggedIn);
  loggedIn_[name] = connection;
  accepted = true;
  return {};
}

void AccountBook::Logout(const void* connection) {
  std::lock_guard lock(mutex_);
  for (auto it = loggedIn_.begin(); it != loggedIn_.end();) {
    it = it->second == connection ? loggedIn_.erase(it) : std::next(it);
  }
}

std::string AccountBook::Register(const std::vector<std::string>& sub, const std::string& peer, int perMinute) {
  std::lock_guard lock(mutex_);
  auto& times = registrations_[peer];
  const auto now = std::chrono::steady_clock::now();
  while (!times.empty() && now - times.front() > 60s) times.pop_front();
  times.push_back(now);
  if (static_cast<int>(times.size()) > perMinute) return Reply(kw::RegistrationTooFast);
  Account a;
  a.name = sub.size() > 0 ? sub[0] : "";
  a.password = sub.size() > 1 ? sub[1] : "";
  a.email = sub.size() > 2 ? sub[2] : "";
  a.mobile = sub.size() > 3 ? sub[3] : "";
  // The catalogue has one refusal for a name: a taken name, and a name the file could not keep.
  if (a.name.empty() || accounts_.count(a.name) != 0) return Reply(kw::AccountExists);
  for (const std::string* v : {&a.name, &a.password, &a.email, &a.mobile}) {
    if (!StorableValue(*v)) return Reply(kw::AccountExists);
  }
  accounts_[a.name] = a;
  Save();
  return Reply(kw::RegistrationAccepted);
}

std::string AccountBook::ChangePassword(const std::vector<std::string>& sub) {
  std::lock_guard lock(mutex_);
  auto it = sub.empty() ? accounts_.end() : accounts_.find(sub[0]);
  if (it == accounts_.end()) return Reply(kw::PasswordNoSuchAccount);
  Account& a = it->second;
  bool matches = false;
  std::string newPassword;
  if (sub.size() >= 4) {  // account, e-mail, new password, mobile
    matches = sub[1] == a.email && sub[3] == a.mobile;
    newPassword = sub[2];
  } else if (sub.size() == 3) {  // account, e-mail or mobile, new password
    matches = (!a.email.empty() && sub[1] == a.email) || (!a.mobile.empty() && sub[1] == a.mobile);
    newPassword = sub[2];
  }
  if (!matches || !StorableValue(newPassword)) return Reply(kw::PasswordMismatch);
  a.password = newPassword;
  Save();
  return Reply(kw::PasswordChanged);
}

void AccountBook::Load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    const std::string special =
        std::string(tips::kSpecialAccount) + "\tqarnis4\tmoss@example.com\t13800000004\tactive";
    for (const char* line : {special.c_str(), "demo\tdemo123\tdemo@example.com\t13800000001\tactive",
                             "张伟\t888888\tzhangwei@example.com\t13900000002\tactive",
                             "frozen1\tfrozen1\tfrozen@example.com\t13700000003\tfrozen"}) {
      AddLine(line, 0);
    }
    Save();
    return;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') AddLine(line, number);
  }
}

// A damaged line is left out with a word on stderr; the next save drops it from the file. The line is
// taken to GBK first, where the text split finds the tabs (no GBK byte of a character is a tab).
void AccountBook::AddLine(const std::string& utf8, int number) {
  auto skip = [&](const char* why) {
    std::cerr << path_ << ':' << number << ": " << why << ", line skipped\n";
  };
  const std::string gbk = text::Utf8ToGbk(utf8);
  if (text::GbkToUtf8(gbk) != utf8) return skip("not UTF-8 text that GBK can hold");
  const std::vector<std::string> p = text::Split(gbk, "\t");
  if (p.size() != 5 || (p[4] != "active" && p[4] != "frozen")) return skip("not five tab-separated fields");
  if (p[0].empty() || p[1].empty()) return skip("empty name or password");
  if (accounts_.count(p[0]) != 0) return skip("name listed before");
  accounts_[p[0]] = Account{p[0], p[1], p[2], p[3], p[4] == "frozen"};
}

// Written beside the file and renamed over it, so a crash leaves the old file or the new one, never half.
void AccountBook::Save() {
  std::ostringstream out;
  out << "# account\tpassword\te-mail\tmobile\tactive|frozen (UTF-8)\n";
  for (const auto& [name, a] : accounts_) {
    out << text::GbkToUtf8(a.name) << '\t' << text::GbkToUtf8(a.password) << '\t'
        << text::GbkToUtf8(a.email) << '\t' << text::GbkToUtf8(a.mobile) << '\t'
        << (a.frozen ? "frozen" : "active") << '\n';
  }
  const std::string tmp = path_ + ".tmp" + std::to_string(::getpid());
  const std::string bytes = out.str();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
    std::cerr << "cannot write the accounts file " << path_ << '\n';
    ::unlink(tmp.c_str());
  }
}

}  // namespace qarnis::demo

// The demo tips server's accounts: the UTF-8 accounts file, who is logged in, and the registration pace,
// shared by all client threads.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qarnis::demo {

// A reply that is its keyword alone.
std::string Reply(std::string_view keyword);

struct Account {
  std::string name, password, email, mobile;  // GBK
  bool frozen = false;
};

// Names are kept and compared as the GBK bytes the client sends.
class AccountBook {
 public:
  explicit AccountBook(std::string path);

  // The refusal to send, or empty with `accepted` set when the login is accepted.
  std::string Login(const std::string& name, const std::string& password, const void* connection, bool& accepted);
  void Logout(const void* connection);
  std::string Register(const std::vector<std::string>& sub, const std::string& peer, int perMinute);
  std::string ChangePassword(const std::vector<std::string>& sub);

 private:
  void Load();
  void AddLine(const std::string& utf8, int number);
  void Save();

  std::string path_;
  std::mutex mutex_;
  std::map<std::string, Account> accounts_;
  std::map<std::string, const void*> loggedIn_;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> registrations_;
};

}  // namespace qarnis::demo

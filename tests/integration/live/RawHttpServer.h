/*
 * A loopback HTTP peer on an ephemeral port, served by one thread that accepts one connection at a
 * time. For each connection it reads until the blank line that ends the head, stores the head,
 * then either sends the fixed response or, in Hold mode, waits until `Release` or destruction. The
 * stored heads and the release flag are shared with the test thread under a mutex and condition
 * variable. The stop flag is atomic, so the serving loops poll it without the lock.
 */
#pragma once
// A loopback HTTP peer that keeps each request's head exactly as sent (header order included) and either
// answers with a fixed response or holds the connection open until it is released.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WaitUntil.h"

namespace qarnis::live::testing {

class RawHttpServer {
 public:
  enum class Mode { Answer, Hold };

  // The zeroed address leaves the port at 0, so the kernel picks one; `getsockname` reads it back.
  explicit RawHttpServer(Mode mode, std::string response = {}) : mode_(mode), response_(std::move(response)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, after every member it reads is set.
    thread_ = std::thread([this] { Run(); });
  }

  ~RawHttpServer() {
    // `Release` notifies a connection waiting in Hold mode; `stop_` then ends the accept and read
    // loops, whose 50 ms polls notice it.
    Release();
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  int Port() const { return port_; }

  // Lets held connections go (they are closed without an answer).
  void Release() {
    {
      std::lock_guard lock(mutex_);
      // Once set, the flag stays: later held connections are closed as soon as their head is
      // recorded.
      released_ = true;
    }
    changed_.notify_all();
  }

  // Waits until `count` request heads arrived.
  ::testing::AssertionResult WaitForRequests(std::size_t count) {
    return qarnis::testing::WaitUntil(
        [&] {
          std::lock_guard lock(mutex_);
          return heads_.size() >= count;
        },
        std::to_string(count) + " request head(s)");
  }

  std::vector<std::string> Heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // A 50 ms poll bounds how long `stop_` goes unchecked.
      if (::poll(&p, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // Connections are served one after another, so a held connection keeps any other client
      // waiting in the backlog.
      Serve(client);
      ::close(client);
    }
  }

  void Serve(int client) {
    std::string head;
    char buffer[4096];
    // Reads until the blank line, a 64 KiB cap, or stop. A poll time-out only loops back to
    // re-check those limits.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stop_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      // The peer closed or the read failed: nothing is recorded for this connection.
      if (got <= 0) return;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    {
      std::lock_guard lock(mutex_);
      // "GET / HTTP/1.1\r\nA: 1\r\n\r\n" is stored as "GET / HTTP/1.1\r\nA: 1\r\n", keeping the
      // last line's CRLF for `HeaderLines`.
      heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
    }
    changed_.notify_all();
    if (mode_ == Mode::Hold) {
      std::unique_lock lock(mutex_);
      // The wait releases the mutex, so `WaitForRequests` and `Heads` can still read while a
      // connection is held.
      changed_.wait(lock, [&] { return released_ || stop_.load(); });
      return;
    }
    ::send(client, response_.data(), response_.size(), MSG_NOSIGNAL);
  }

  Mode mode_;
  std::string response_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<std::string> heads_;
  std::thread thread_;
};

// The header lines of a request head, without the request line.
inline std::vector<std::string> HeaderLines(const std::string& head) {
  std::vector<std::string> lines;
  // Starts at the CRLF ending the request line and takes the text between consecutive CRLFs. For
  // "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\n" it gives "A: 1" and "B: 2", and a head without CRLF gives
  // no lines.
  std::size_t pos = head.find("\r\n");
  while (pos != std::string::npos && pos + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", pos + 2);
    if (end == std::string::npos) break;
    lines.push_back(head.substr(pos + 2, end - pos - 2));
    pos = end;
  }
  return lines;
}

}  // namespace qarnis::live::testing

/*
 * Wraps one accepted client socket. Receive reads non-blocking chunks into a Reassembler, queues
 * the finished items and hands them out one per call, while SendText frames and numbers outgoing
 * text and SendRaw writes bytes unchanged. Receive's waits poll the client socket together with an
 * optional stop descriptor, so readiness on that descriptor ends a wait with Stopped. A non-text
 * item, a read error or end of stream closes the socket; after that, sends fail and Receive
 * returns Closed once nothing queued is left.
 */
#include "WireConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace qarnis::demo {

WireConnection::~WireConnection() { Close(); }

void WireConnection::Close() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  // -1 marks the connection closed, so a second Close and the destructor do nothing and IsOpen
  // reports false.
  fd_ = -1;
}

std::string WireConnection::Peer() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  // Gives "?" once closed or when the peer address cannot be read.
  if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "?";
  char buf[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &addr.sin_addr, buf, sizeof buf);
  return buf;
}

WireConnection::Result WireConnection::Receive(std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Items already reassembled are handed out before any new read, so several messages arriving
    // in one chunk come out in order.
    if (readyAt_ < ready_.size()) {
      link::Reassembler::Item item = std::move(ready_[readyAt_++]);
      if (readyAt_ == ready_.size()) {
        ready_.clear();
        readyAt_ = 0;
      }
      if (item.kind != link::Reassembler::Item::Kind::Text) {
        Close();
        return Result::Closed;
      }
      text = std::move(item.bytes);
      return Result::Text;
    }
    if (fd_ < 0) return Result::Closed;
    char buf[65536];  // the server is not held to the client's read size
    // After a short read the socket is empty: wait first instead of a read that finds nothing.
    ssize_t got = -1;
    // Example: a read that returns 300 bytes into the 65536-byte buffer sets drained_, so the next
    // call polls instead of issuing a read that would only fail with EAGAIN.
    bool mustWait = drained_;
    if (!mustWait) {
      got = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      mustWait = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    if (mustWait) {
      drained_ = false;
      int waitMs = 1000;
      if (timeout.count() >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Result::TimedOut;
        // Waits are cut into slices of at most 1000 ms. With 2500 ms left, the slices are 1000,
        // 1000 and 500, and then TimedOut.
        waitMs = static_cast<int>(std::min<long long>(left.count(), 1000));
      }
      pollfd p[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
      const int n = ::poll(p, stopFd_ >= 0 ? 2 : 1, waitMs);
      if (n < 0 && errno != EINTR) return Result::Closed;
      // The stop descriptor wins even when client data is waiting at the same time.
      if (stopFd_ >= 0 && (p[1].revents & POLLIN) != 0) return Result::Stopped;
      if (n == 0) reassembler_.IdleTick();
      continue;
    }
    // A return of 0 is the peer's end of stream; a negative return is a read error other than the
    // retried ones.
    if (got <= 0) {
      Close();
      return Result::Closed;
    }
    drained_ = got < static_cast<ssize_t>(sizeof buf);
    reassembler_.Feed(std::string_view(buf, static_cast<std::size_t>(got)), ready_);
  }
}

bool WireConnection::SendRaw(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (fd_ < 0) return false;
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE. Partial sends
    // loop until every byte is written.
    const ssize_t put = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool WireConnection::SendText(std::string_view text) {
  // Empty text sends nothing and uses up no message number.
  if (text.empty()) return true;
  link::FramedText wire(counter_.Next(), text);
  while (!wire.Done()) {
    if (fd_ < 0) return false;
    iovec segments[256];
    msghdr message{};
    message.msg_iov = segments;
    // Gather fills at most 256 segments per call, and Advance moves past exactly the bytes the
    // kernel took, so a partial write resumes where it stopped.
    message.msg_iovlen = wire.Gather(segments, std::size(segments));
    const ssize_t put = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    wire.Advance(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace qarnis::demo

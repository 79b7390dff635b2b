/*
 * Runs the live-feed loop on its own thread and steers it through one mutex and condition
 * variable. Pause and Resume flip a flag that PausePoint blocks on. Stop sets the stop flag, wakes
 * every waiter and joins the thread. Wait sleeps but returns false early once Stop is called.
 */
#include "live/LiveFeedThread.h"

#include <system_error>

namespace qarnis::live {

LiveFeedThread::~LiveFeedThread() { Stop(); }

bool LiveFeedThread::Start(Loop loop) {
  if (thread_.joinable()) return true;
  stop_ = false;
  // The loop receives this object, so it can call PausePoint, Wait and StopRequested on the thread
  // that runs it.
  std::function<void()> body = [this, loop = std::move(loop)] { loop(*this); };
  try {
    thread_ = starter_ ? starter_(std::move(body)) : std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void LiveFeedThread::Pause() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void LiveFeedThread::Resume() {
  {
    std::lock_guard lock(mutex_);
    paused_ = false;
  }
  wake_.notify_all();
}

bool LiveFeedThread::PausePoint() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return !paused_ || stop_; });
  return !stop_;
}

bool LiveFeedThread::Wait(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, duration, [this] { return stop_.load(); });
}

void LiveFeedThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The join is skipped when the loop thread itself calls Stop, since a thread joining itself
  // throws.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace qarnis::live

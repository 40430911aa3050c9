#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/responder.hpp"

namespace orvana::test {

// Stands in for the UI thread: posted tasks wait here until the test runs them.
class UiQueue {
 public:
  shell::UiPoster poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ready_.notify_all();
    };
  }
  // Runs posted tasks until `done` holds; false after the timeout.
  bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// What one call was settled with.
struct Settlement {
  bool resolved = false;
  shell::Json value;
  std::string error;
};

// A responder that records its settlement into `slot`.
inline shell::Responder recording_responder(std::optional<Settlement>& slot) {
  return shell::Responder([&slot](shell::Json value) { slot = Settlement{true, std::move(value), {}}; },
                          [&slot](std::string text) { slot = Settlement{false, nullptr, std::move(text)}; });
}

}  // namespace orvana::test

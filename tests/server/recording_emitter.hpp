#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/event_emitter.hpp"

namespace orvana::testing {

struct RecordedEvent {
  std::string name;
  Json payload;
};

// Stands in for the main window: records every event the server emits.
class RecordingEmitter : public EventEmitter {
 public:
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), payload});
    changed_.notify_all();
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  // Waits until at least `count` events were recorded; returns whether they were.
  bool wait_for_count(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  }

  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

}  // namespace orvana::testing

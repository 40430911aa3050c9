#pragma once
#include <cstdio>
#include <mutex>
#include <string>

#include "server/event_emitter.hpp"

namespace orvana {

// Writes each event to standard output as one JSON line
// {"event":NAME,"payload":VALUE}, flushed at once, for programs and people
// watching a headless preview server.
class StdoutEventEmitter : public EventEmitter {
 public:
  void emit(std::string_view event, const Json& payload) override {
    Json line = Json::object();
    line["event"] = event;
    line["payload"] = payload;
    std::string text = line.dump() + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

}  // namespace orvana

#pragma once
#include <string_view>

#include "json.hpp"

namespace orvana {

// Sends a named event with a JSON payload into the desktop interface. The
// application backs it with the main window; tests back it with a recorder.
// Implementations must accept calls from any thread and must not block on the
// interface: the preview server calls this while holding its own locks.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(std::string_view event, const Json& payload) = 0;
};

}  // namespace orvana

#pragma once
#include <string>
#include <string_view>

#include "shell/responder.hpp"

namespace orvana::shell {

// A shareable reference to a window of the shell. emit() may be called from
// any thread; the delivery into the page happens later on the UI thread.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual std::string_view label() const = 0;
  // Sends the event to the page's listeners for this name; dropped when none listens.
  virtual void emit(std::string_view event, const Json& payload) = 0;
};

// Event names consist of letters, digits and '-', '/', ':', '_' only.
bool is_valid_event_name(std::string_view name);

}  // namespace orvana::shell

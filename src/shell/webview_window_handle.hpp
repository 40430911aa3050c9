#pragma once
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/window_handle.hpp"

namespace orvana::shell {

// The main window's handle for emitters on any thread. It keeps only a weak
// reference to the view: events that arrive after the window has gone are dropped.
class WebViewWindowHandle : public WindowHandle, public std::enable_shared_from_this<WebViewWindowHandle> {
 public:
  WebViewWindowHandle(std::string label, WebKitWebView* view);
  ~WebViewWindowHandle() override;

  std::string_view label() const override { return label_; }
  void emit(std::string_view event, const Json& payload) override;
  // Delivers at once; UI thread only.
  void deliver(std::string_view event, const Json& payload);

 private:
  std::string label_;
  GWeakRef view_;
};

}  // namespace orvana::shell

#pragma once
#include <webkit2/webkit2.h>

#include <string>

namespace orvana::shell {

// Keeps the window on the packaged page: no frame loads an address outside
// the private scheme (about:, data: and blob: content excepted); outside
// addresses the user follows (links, new windows) open in the default
// browser instead. `opener` is the program
// that opens addresses ("xdg-open"); it must outlive the view.
void keep_view_on_packaged_page(WebKitWebView* view, const std::string& opener);

}  // namespace orvana::shell

#pragma once
#include <string>
#include <string_view>

namespace orvana::server {

// The answer to "GET /" over a kept-alive HTTP/1.1 connection, prepared once:
// the page never changes while the program runs, so neither does its header.
struct ViewerPageResponse {
  explicit ViewerPageResponse(std::string_view page)
      : body(page),
        header("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
               "\r\n\r\n") {}

  std::string_view body;
  std::string header;
};

}  // namespace orvana::server

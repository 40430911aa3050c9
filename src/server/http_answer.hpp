#pragma once
#include <string>

namespace orvana::server {

// A complete HTTP answer before it is put on the wire.
struct HttpAnswer {
  unsigned status = 200;
  std::string content_type;  // empty: no Content-Type header
  std::string body;
};

inline constexpr const char* kPlainText = "text/plain; charset=utf-8";

}  // namespace orvana::server

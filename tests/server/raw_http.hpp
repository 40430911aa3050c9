#pragma once
#include <map>
#include <string>

namespace orvana::testing {

struct RawResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool has_header(const std::string& name) const { return headers.count(name) != 0; }
};

// Sends the request text as is over a new TCP connection to 127.0.0.1:port and
// reads one response (by Content-Length, or to end of stream).
RawResponse raw_http(unsigned short port, const std::string& request);

// Sends the request text and returns every byte received until the server closes.
std::string raw_exchange_until_close(unsigned short port, const std::string& request);

// A GET of the target with only a Host header (plus the extra header lines given).
RawResponse http_get(unsigned short port, const std::string& target, const std::string& extra_headers = "",
                     const std::string& method = "GET");

}  // namespace orvana::testing

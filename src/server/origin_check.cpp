#include "origin_check.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace orvana::server {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct Authority {
  std::string host;
  std::string port;
};

// Splits "host[:port]" (the host may be a bracketed IPv6 literal).
Authority split_authority(std::string_view authority, std::string_view default_port) {
  const auto bracket = authority.rfind(']');
  const auto colon = authority.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
    return {lower(authority.substr(0, colon)), std::string(authority.substr(colon + 1))};
  return {lower(authority), std::string(default_port)};
}

}  // namespace

bool is_cross_site_origin(std::string_view origin, std::string_view host) {
  const std::string scheme_and_rest = lower(origin.substr(0, 8));
  std::string_view default_port;
  std::size_t skip = 0;
  if (scheme_and_rest.starts_with("http://")) {
    default_port = "80";
    skip = 7;
  } else if (scheme_and_rest.starts_with("https://")) {
    default_port = "443";
    skip = 8;
  } else {
    return false;
  }
  auto authority = origin.substr(skip);
  authority = authority.substr(0, authority.find('/'));
  const auto from = split_authority(authority, default_port);
  // The preview server speaks plain HTTP, so a Host without a port means 80.
  const auto to = split_authority(host, "80");
  return from.host != to.host || from.port != to.port;
}

}  // namespace orvana::server

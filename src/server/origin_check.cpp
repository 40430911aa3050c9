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
  const std::string scheme = lower(origin.substr(0, 8));
  // This server speaks plain HTTP: no https page is ever one of its own.
  if (scheme.starts_with("https://")) return true;
  if (!scheme.starts_with("http://")) return false;
  auto authority = origin.substr(7);
  authority = authority.substr(0, authority.find('/'));
  const auto from = split_authority(authority, "80");
  const auto to = split_authority(host, "80");
  return from.host != to.host || from.port != to.port;
}

}  // namespace orvana::server

#include "server/origin_check.hpp"

#include <gtest/gtest.h>

namespace orvana::server {
namespace {

TEST(CrossSiteOrigin, OnlyOtherWebOriginsAreCrossSite) {
  const struct {
    const char* origin;
    const char* host;
    bool cross_site;
  } cases[] = {
      {"http://192.168.1.20:31028", "192.168.1.20:31028", false},
      {"HTTP://LOCALHOST:31028", "localhost:31028", false},
      {"http://example.com", "example.com:80", false},
      {"https://example.com", "example.com", true},  // https default port 443, Host means 80
      {"http://evil.example", "127.0.0.1:31028", true},
      {"http://127.0.0.1:8080", "127.0.0.1:31028", true},
      {"https://127.0.0.1:31028", "127.0.0.1:31028", true},
      {"http://[::1]:31028", "[::1]:31028", false},
      {"http://[::1]:31028", "127.0.0.1:31028", true},
      {"null", "127.0.0.1:31028", false},
      {"file://", "127.0.0.1:31028", false},
      {"app://xd-plugin", "127.0.0.1:31028", false},
  };
  // Streams both values so that a failing row identifies itself.
  for (const auto& c : cases) EXPECT_EQ(is_cross_site_origin(c.origin, c.host), c.cross_site) << c.origin << " vs " << c.host;
}

}  // namespace
}  // namespace orvana::server

// The HTTP answers of the preview server's routes, over real sockets.
#include <gtest/gtest.h>

#include "raw_http.hpp"
#include "server_fixture.hpp"

namespace orvana::testing {
namespace {

// The Upgrade line is left out so each case can supply its own value. The key is a fixed sample
// value.
const std::string kUpgradeHeaders =
    "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";

using RoutesTest = ServerTest;

// Any method on "/" gets the page. Other paths get a 404 with no Content-Type. A target under
// "/img/" is answered by the image route, with its own plain-text body.
TEST_F(RoutesTest, AnswersEachRouteAsSpecified) {
  const std::string page(server::viewer_page);
  const struct {
    std::string method, target, headers;
    int status;
    const char* content_type;  // nullptr: no Content-Type header
    std::string body;
  } cases[] = {
      {"GET", "/", "", 200, "text/html", page},
      {"GET", "/?from=qr&x=1", "", 200, "text/html", page},
      {"POST", "/", "Content-Length: 3\r\n\r\nabc", 200, "text/html", page},
      {"DELETE", "/", "", 200, "text/html", page},
      {"GET", "/index.html", "", 404, nullptr, "404 Not Found"},
      {"GET", "/img", "", 404, nullptr, "404 Not Found"},
      {"GET", "/img/x", "", 404, nullptr, "404 Not Found"},
      {"GET", "/IMG/", "", 404, nullptr, "404 Not Found"},
      {"GET", "/favicon.ico", "", 404, nullptr, "404 Not Found"},
      // Only the exact lower-case value asks for an upgrade.
      {"GET", "/", "Upgrade: WebSocket\r\n" + kUpgradeHeaders, 200, "text/html", page},
      {"GET", "/a/b", "Upgrade: WEBSOCKET\r\n" + kUpgradeHeaders, 404, nullptr, "404 Not Found"},
      // "/img/" is matched before any upgrade is considered.
      {"GET", "/img/?id=a", "Upgrade: websocket\r\n" + kUpgradeHeaders, 404, "text/plain; charset=utf-8",
       "File not found"},
  };
  // SCOPED_TRACE labels each failure with its request.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target + " " + c.headers);
    const auto response = http_get(port_, c.target, c.headers, c.method);
    EXPECT_EQ(response.status, c.status);
    if (c.content_type)
      EXPECT_EQ(response.headers.count("content-type") ? response.headers.at("content-type") : "", c.content_type);
    else
      EXPECT_FALSE(response.has_header("content-type"));
    EXPECT_EQ(response.body, c.body);
  }
}

TEST_F(RoutesTest, HeadGetsTheHeadersWithoutTheBody) {
  // Content-Length still equals the full page size; raw_http stops reading at the headers for
  // HEAD.
  const auto response = http_get(port_, "/", "", "HEAD");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers.at("content-length"), std::to_string(server::viewer_page.size()));
  EXPECT_TRUE(response.body.empty());
}

TEST_F(RoutesTest, KeepsAConnectionAliveAcrossRequests) {
  // The first request has no "Connection: close", so the connection stays open for the second. The
  // second does close it, which ends raw_exchange_until_close.
  const std::string two_requests =
      "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const auto received = raw_exchange_until_close(port_, two_requests);
  const auto first = received.find("HTTP/1.1 404 Not Found");
  const auto second = received.find("HTTP/1.1 200 OK");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

TEST_F(RoutesTest, UpgradesOnAnyPathButTheImagePath) {
  std::vector<std::unique_ptr<WsTestClient>> clients;
  // "/img" without a trailing slash still upgrades. Each connection is greeted with "{}" because
  // no artboard exists yet.
  for (const std::string path : {"/", "/a/b", "/img", "/anything?x=1"}) {
    clients.push_back(connect(path));
    EXPECT_EQ(clients.back()->next_text(), "{}") << path;
  }
  EXPECT_EQ(server_->hub().connection_count(), 4u);
}

// Handshakes missing the key, using version 12, or lacking the upgrade token must get a
// 4xx-or-higher status and add no connection. The viewer's unknown action is still relayed back to
// it, and the page is still served.
TEST_F(RoutesTest, AFailedHandshakeCreatesNoSessionAndDisturbsNothing) {
  auto viewer = connect_and_greet();
  const std::string broken[] = {
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n",  // no key
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 12\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n",                              // bad version
      "Upgrade: websocket\r\nConnection: keep-alive\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n",                              // no upgrade token
  };
  for (const auto& headers : broken) {
    const auto response = http_get(port_, "/", headers);
    EXPECT_NE(response.status, 101) << headers;
    EXPECT_GE(response.status, 400) << headers;
  }
  EXPECT_EQ(server_->hub().connection_count(), 1u);
  viewer->send_text(R"({"action":"hello"})");
  EXPECT_EQ(viewer->next_text(), R"({"action":"hello"})");
  EXPECT_EQ(http_get(port_, "/").status, 200);
}

TEST_F(RoutesTest, RefusesWebSocketsFromPagesOfOtherSites) {
  // The server's own origin is built from its port. Accepted: no Origin, the same origin, "null"
  // and non-web schemes. Refused with 403: another host, or the same host on another port.
  const std::string self = "http://127.0.0.1:" + std::to_string(port_);
  const struct {
    std::string origin;  // empty: no Origin header
    bool accepted;
  } cases[] = {{"", true}, {self, true}, {"null", true}, {"app://xd", true},
               {"http://evil.example", false}, {"http://127.0.0.1:1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    const std::string origin_header = c.origin.empty() ? "" : "Origin: " + c.origin + "\r\n";
    const auto response = http_get(port_, "/", "Upgrade: websocket\r\n" + kUpgradeHeaders + origin_header);
    EXPECT_EQ(response.status, c.accepted ? 101 : 403);
  }
}

// The first server is bound but never started, which is enough to hold the port. The error must
// name the address and carry address_in_use.
TEST(PreviewServerBind, FailsWithTheAddressAndReasonWhenThePortIsTaken) {
  RecordingEmitter events;
  server::PreviewServer first(events);
  first.bind("127.0.0.1:0");
  const auto taken = "127.0.0.1:" + std::to_string(first.local_endpoint().port());
  server::PreviewServer second(events);
  try {
    second.bind(taken);
    FAIL() << "second bind succeeded";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find(taken), std::string::npos) << error.what();
    EXPECT_EQ(error.code(), std::errc::address_in_use);
  }
}

// Covers an empty string, no host, an empty port, a port above 65535, a non-numeric host and
// trailing junk. Each must throw invalid_argument.
TEST(PreviewServerBind, RejectsMalformedAddresses) {
  RecordingEmitter events;
  server::PreviewServer server(events);
  for (const char* address : {"", "31028", "0.0.0.0:", "0.0.0.0:99999", "host:80", "0.0.0.0:80x"})
    EXPECT_THROW(server.bind(address), std::invalid_argument) << address;
}

}  // namespace
}  // namespace orvana::testing

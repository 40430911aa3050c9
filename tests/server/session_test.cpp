// Session life cycle, ordering and limits of the preview hub, over real sockets.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "raw_http.hpp"
#include "server/preview_session.hpp"
#include "server_fixture.hpp"

namespace orvana::testing {
namespace {

using namespace std::chrono_literals;
using SessionTest = ServerTest;

const std::string kArt = R"({"action":"upArt","guid":"a1","doc":"d1","name":"A","w":375,"h":812})";

// The bool comparison adds 0 or 1. The payload is compared as Json, so passing true matches a JSON
// true.
std::size_t count_events(const RecordingEmitter& events, const std::string& name, const Json& payload) {
  std::size_t count = 0;
  for (const auto& event : events.events()) count += event.name == name && event.payload == payload;
  return count;
}

// A fresh hub greets with "{}", and upArt is echoed back to its sender. A later connection is
// greeted with the stored artboard instead.
TEST_F(SessionTest, ANewConnectionFirstReceivesTheLastArtboard) {
  auto plugin = connect();
  EXPECT_EQ(plugin->next_text(), "{}");
  plugin->send_text(kArt);
  EXPECT_EQ(plugin->next_text(), kArt);

  auto viewer = connect();
  EXPECT_EQ(viewer->next_text(), kArt);
  viewer->send_text(R"({"action":"getFirstArt"})");
  EXPECT_EQ(viewer->next_text(), kArt);
  EXPECT_TRUE(plugin->quiet_for(200ms)) << "getFirstArt is answered to the asker only";
}

// The inner scope closes the plugin after its frames have been handled. The artboard, document
// record and folder stay with the hub.
TEST_F(SessionTest, HubStateOutlivesThePlugin) {
  {
    auto plugin = connect_and_greet();
    plugin->send_text(kArt);
    plugin->send_text(R"({"action":"setDoc","guid":"d1","list":[]})");
    plugin->send_text(R"({"action":"setPath","data":"/pictures"})");
    plugin->send_text(R"({"action":"getPath"})");
    // The reads consume the upArt echo and then the getPath broadcast, which shows every earlier
    // frame has been handled.
    EXPECT_EQ(plugin->next_text(), kArt);
    EXPECT_TRUE(plugin->next_text().has_value());
  }
  auto viewer = connect();
  EXPECT_EQ(viewer->next_text(), kArt);
  viewer->send_text(R"({"action":"getDoc","guid":"d1"})");
  EXPECT_EQ(viewer->next_text(), R"({"guid":"d1","list":[],"action":"upDoc"})");
  viewer->send_text(R"({"action":"getPath"})");
  EXPECT_EQ(viewer->next_text(), R"({"action":"setPath","data":"/pictures"})");
}

// Each pluginHeart emits true. Closing connections while one remains emits nothing. Only the last
// close emits false, making the third event.
TEST_F(SessionTest, PluginConnectIsFalseOnlyWhenTheLastConnectionEnds) {
  auto plugin = connect_and_greet();
  auto viewer1 = connect_and_greet();
  auto viewer2 = connect_and_greet();
  plugin->send_text(R"({"action":"pluginHeart"})");
  plugin->send_text(R"({"action":"pluginHeart"})");
  ASSERT_TRUE(events_.wait_for_count(2));
  EXPECT_EQ(count_events(events_, "pluginConnect", true), 2u) << "every heartbeat announces again";

  plugin.reset();
  viewer1.reset();
  // An event that never comes cannot be waited for, so a fixed pause gives the server time to
  // handle the two closes.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(count_events(events_, "pluginConnect", false), 0u);
  EXPECT_EQ(server_->hub().connection_count(), 1u);

  viewer2.reset();
  ASSERT_TRUE(events_.wait_for_count(3));
  EXPECT_EQ(events_.events().back().name, "pluginConnect");
  EXPECT_EQ(events_.events().back().payload, false);
  EXPECT_EQ(server_->hub().connection_count(), 0u);
}

// Three threads send 150 frames each at once. Broadcasts reach senders too, so every client must
// receive all 450 frames. The interleaving is unspecified, but it must be the same for every
// client.
TEST_F(SessionTest, EveryReceiverSeesBroadcastsInOneCommonOrder) {
  constexpr int kSenders = 3, kFramesEach = 150;
  std::vector<std::unique_ptr<WsTestClient>> clients;
  for (int i = 0; i < kSenders; ++i) clients.push_back(connect_and_greet());
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i)
    senders.emplace_back([&, i] {
      for (int n = 0; n < kFramesEach; ++n)
        clients[i]->send_text(R"({"action":"tick","from":)" + std::to_string(i) + R"(,"n":)" + std::to_string(n) + "}");
    });
  for (auto& sender : senders) sender.join();

  std::vector<std::vector<std::string>> seen(kSenders);
  for (int i = 0; i < kSenders; ++i)
    for (int n = 0; n < kSenders * kFramesEach; ++n) {
      auto text = clients[i]->next_text();
      // ASSERT inside the nested loop ends the whole test at the first missing frame.
      ASSERT_TRUE(text) << "client " << i << " lost frame " << n;
      seen[i].push_back(*text);
    }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], seen[2]);
}

TEST_F(SessionTest, PingIsAnsweredAndBinaryIsEchoedToTheSenderOnly) {
  auto client = connect_and_greet();
  auto other = connect_and_greet();
  // The pong must carry the ping's payload back.
  EXPECT_EQ(client->ping("are you there"), "are you there");
  // The explicit length of 10 keeps the leading zero byte, which a C-string constructor would stop
  // at.
  const std::string bytes("\x00\x01\xff binary", 10);
  client->send_binary(bytes);
  const auto echoed = client->next();
  ASSERT_TRUE(echoed);
  EXPECT_TRUE(echoed->binary);
  EXPECT_EQ(echoed->bytes, bytes);
  EXPECT_TRUE(other->quiet_for(200ms));
}

// The padding alone is kMaxFrameBytes, so the wrapped frame is larger than the limit. The sender
// must be closed, and the viewer must see nothing. Plain HTTP, new connections and relaying to the
// viewer must all still work.
TEST_F(SessionTest, AnOversizeFrameIsNeverDeliveredAndTheServerStaysResponsive) {
  auto viewer = connect_and_greet();
  {
    auto sender = connect_and_greet();
    std::string huge = R"({"action":"huge","pad":")" + std::string(server::kMaxFrameBytes, 'x') + "\"}";
    try {
      sender->send_text(huge);
    } catch (const std::exception&) {
      // The server may cut the connection while the frame is still being sent.
    }
    EXPECT_TRUE(sender->wait_closed(10s));
  }
  EXPECT_TRUE(viewer->quiet_for(300ms));
  EXPECT_EQ(http_get(port_, "/").status, 200);
  auto late = connect();
  EXPECT_EQ(late->next_text(), "{}");
  late->send_text(R"({"action":"small"})");
  EXPECT_EQ(viewer->next_text(), R"({"action":"small"})");
}

// A receiver that never reads is cut off once its backlog passes the limit,
// while a healthy receiver gets every frame.
TEST_F(SessionTest, AStalledReceiverIsDisconnectedWithoutHoldingUpOthers) {
  namespace net = boost::asio;
  // The handshake is written by hand on a plain socket, so nothing reads it after the 101
  // response. read_until consumes only the response headers.
  net::io_context io;
  net::ip::tcp::socket stalled(io);
  stalled.connect({net::ip::make_address("127.0.0.1"), port_});
  const std::string handshake = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
  net::write(stalled, net::buffer(handshake));
  net::streambuf response;
  net::read_until(stalled, response, "\r\n\r\n");
  // Keep the kernel from buffering much on the stalled side.
  stalled.set_option(net::socket_base::receive_buffer_size(4096));

  auto plugin = connect_and_greet();
  auto viewer = connect_and_greet();
  ::testing::internal::CaptureStderr();
  // 48 frames of about 1 MiB each queue up roughly 48 MiB for the stalled socket. The test expects
  // that to pass the server's backlog limit.
  const std::string payload(1024 * 1024, 'p');
  constexpr int kFrames = 48;
  for (int i = 0; i < kFrames; ++i)
    plugin->send_text(R"({"action":"big","n":)" + std::to_string(i) + R"(,"pad":")" + payload + "\"}");
  // The healthy viewer must get every frame, in order by n, with up to 10 s for each.
  for (int i = 0; i < kFrames; ++i) {
    auto frame = viewer->next_text(10s);
    ASSERT_TRUE(frame) << "the healthy viewer lost frame " << i;
    EXPECT_NE(frame->find(R"("n":)" + std::to_string(i) + ","), std::string::npos);
  }
  // Polls up to 100 times, 50 ms apart (about 5 s), until only the plugin and the viewer remain.
  for (int i = 0; i < 100 && server_->hub().connection_count() != 2; ++i) std::this_thread::sleep_for(50ms);
  const auto diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(server_->hub().connection_count(), 2u) << "the stalled receiver is still registered";
  // Cutting off the stalled receiver must be reported on stderr with its queued size.
  EXPECT_NE(diagnostics.find("MiB waiting to be sent"), std::string::npos) << diagnostics;
}

}  // namespace
}  // namespace orvana::testing

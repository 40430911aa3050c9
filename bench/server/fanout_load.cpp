// Load generator for the preview relay benchmarks. Runs in its own process.
//
//   fanout-load fanout --port P --viewers N --rate R --seconds S
//     One plugin connection sends "upArt" frames at R per second for S seconds
//     while N viewer connections receive them. Prints one JSON line: delivery
//     latency percentiles (send to receipt, in ms) and frames lost.
//   fanout-load idle --port P --connections N
//     Opens N WebSocket connections, prints "ready" and holds them open until
//     standard input closes, so the caller can read the server's memory.
#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Defaults apply when a flag is absent; `viewers`, `rate` and `seconds` are read only in fanout
// mode and `connections` only in idle mode.
struct Options {
  std::string mode;
  unsigned short port = 31028;
  int viewers = 100;
  int rate = 50;
  int seconds = 5;
  int connections = 10000;
};

// Steady-clock nanoseconds. The plugin stamps each frame with this value and viewers subtract it
// from their own reading, which works because both run in this one process on the same clock.
std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Returns the integer that directly follows the first `key`, or -1 when the key is missing or no
// digits follow, because from_chars leaves `value` untouched on failure. For `{"seq":3,"ts":1500}`
// and key `"ts":` it returns 1500.
std::int64_t number_after(std::string_view text, std::string_view key) {
  const auto at = text.find(key);
  if (at == std::string_view::npos) return -1;
  std::int64_t value = -1;
  const char* begin = text.data() + at + key.size();
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

// Shared by every viewer of a run; all their handlers run on the one io_context thread, so it is
// updated without a lock.
struct Stats {
  std::vector<double> latencies_ms;
  std::int64_t received = 0;
};

// One WebSocket client: it connects, completes the handshake, adds one to the shared `connected_`
// count, then reads frames until an error ends its read loop.
class Viewer : public std::enable_shared_from_this<Viewer> {
 public:
  Viewer(net::io_context& io, Stats& stats, std::int64_t& connected) : ws_(io), stats_(stats), connected_(connected) {}

  void start(const tcp::endpoint& endpoint) {
    // Each handler captures a shared_ptr to this viewer, so it stays alive while an operation is
    // pending even when the caller keeps no pointer.
    beast::get_lowest_layer(ws_).async_connect(endpoint, [self = shared_from_this()](beast::error_code error) {
      if (error) return self->fail("connect", error);
      self->ws_.next_layer().socket().set_option(tcp::no_delay(true));
      self->ws_.async_handshake("127.0.0.1", "/", [self](beast::error_code handshake_error) {
        if (handshake_error) return self->fail("handshake", handshake_error);
        ++self->connected_;
        self->read();
      });
    });
  }

 private:
  // Frames without a positive `ts` value are consumed but neither counted nor timed.
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      // Any read error, including the server closing, ends the loop quietly; the viewer is then
      // released once its last handler returns.
      if (error) return;
      const auto data = self->buffer_.data();
      const std::string_view text(static_cast<const char*>(data.data()), data.size());
      const auto sent = number_after(text, "\"ts\":");
      if (sent > 0) {
        self->stats_.latencies_ms.push_back(static_cast<double>(now_ns() - sent) / 1e6);
        ++self->stats_.received;
      }
      // Empties the buffer so the next frame's text starts at offset zero.
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }
  // Only logs; a failed viewer is never counted as connected, and the callers detect this by
  // comparing counts.
  void fail(const char* what, beast::error_code error) {
    std::cerr << "viewer " << what << " failed: " << error.message() << "\n";
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  Stats& stats_;
  std::int64_t& connected_;
};

int run_fanout(const Options& options) {
  net::io_context io;
  const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), options.port);
  Stats stats;
  std::int64_t connected = 0;
  // The shared_ptr from make_shared is dropped right after `start`; the pending connect handler is
  // what keeps each viewer alive.
  for (int i = 0; i < options.viewers; ++i) std::make_shared<Viewer>(io, stats, connected)->start(endpoint);
  // Polls in 10 ms slices for at most 30 seconds until every viewer has finished its handshake.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (connected < options.viewers && Clock::now() < deadline) io.run_for(std::chrono::milliseconds(10));
  if (connected < options.viewers) {
    std::cerr << "only " << connected << " of " << options.viewers << " viewers connected\n";
    return 1;
  }
  io.run_for(std::chrono::milliseconds(300));  // first frames
  // Anything delivered in the 300 ms after joining is discarded, so only frames sent below are
  // measured.
  stats.latencies_ms.clear();
  stats.received = 0;

  // The plugin is synchronous on its own socket; its writes are small.
  net::io_context plugin_io;
  // The plugin uses blocking calls on a separate io_context. The viewers make progress only when
  // `io.run_for` is called in the pacing loop and the drain loop.
  websocket::stream<tcp::socket> plugin(plugin_io);
  plugin.next_layer().connect(endpoint);
  plugin.next_layer().set_option(tcp::no_delay(true));
  plugin.handshake("127.0.0.1", "/");
  plugin.text(true);
  // For example, rate 50 for 5 seconds gives 250 frames with an interval of 20,000,000 ns.
  const int frames = options.rate * options.seconds;
  const auto interval = std::chrono::nanoseconds(1'000'000'000LL / options.rate);
  // `next_send` moves forward by a fixed interval from the start, so a late send does not push
  // back the later ones.
  auto next_send = Clock::now();
  for (int seq = 0; seq < frames; ++seq) {
    while (Clock::now() < next_send) io.run_for(std::min<Clock::duration>(next_send - Clock::now(), std::chrono::milliseconds(1)));
    // The guid cycles through seven values (seq % 7), and `ts` is stamped just before the write.
    const std::string frame = R"({"action":"upArt","guid":"artboard-)" + std::to_string(seq % 7) +
                              R"(","doc":"document-1","name":"Artboard%20)" + std::to_string(seq % 7) +
                              R"(","w":375,"h":812,"seq":)" + std::to_string(seq) + R"(,"ts":)" +
                              std::to_string(now_ns()) + "}";
    plugin.write(net::buffer(frame));
    next_send += interval;
  }
  // The plugin receives its own frames too; drain them so it never stalls.
  const auto drain_until = Clock::now() + std::chrono::seconds(3);
  // Stops once every viewer has received every frame (frames × viewers) or after 3 seconds,
  // whichever comes first.
  while (Clock::now() < drain_until && stats.received < static_cast<std::int64_t>(frames) * options.viewers)
    io.run_for(std::chrono::milliseconds(10));

  auto& l = stats.latencies_ms;
  std::sort(l.begin(), l.end());
  // Nearest rank on the sorted samples: with 1000 samples, p = 0.99 picks index 990, and `min`
  // keeps the index at the last element even when p is 1.0.
  const auto percentile = [&](double p) { return l.empty() ? 0.0 : l[std::min(l.size() - 1, static_cast<std::size_t>(p * l.size()))]; };
  const std::int64_t expected = static_cast<std::int64_t>(frames) * options.viewers;
  std::printf(R"({"viewers":%d,"frames":%d,"expected":%lld,"received":%lld,"lost":%lld,"p50_ms":%.2f,"p99_ms":%.2f,"max_ms":%.2f})" "\n",
              options.viewers, frames, static_cast<long long>(expected), static_cast<long long>(stats.received),
              static_cast<long long>(expected - stats.received), percentile(0.50), percentile(0.99),
              l.empty() ? 0.0 : l.back());
  return 0;
}

int run_idle(const Options& options) {
  net::io_context io;
  const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), options.port);
  Stats stats;
  std::int64_t connected = 0;
  // Holds every viewer for the whole run, not only while one of its handlers is pending.
  std::vector<std::shared_ptr<Viewer>> viewers;
  // Connect in batches so the server's listen backlog is never the limit.
  for (int started = 0; started < options.connections;) {
    // Batches of at most 500; for example, 1200 connections start as 500, 500 and then 200.
    const int batch = std::min(500, options.connections - started);
    for (int i = 0; i < batch; ++i) {
      viewers.push_back(std::make_shared<Viewer>(io, stats, connected));
      viewers.back()->start(endpoint);
    }
    started += batch;
    // Each batch gets its own 20-second deadline, and a batch that falls short does not stop the
    // next one from starting.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (connected < started && Clock::now() < deadline) io.run_for(std::chrono::milliseconds(5));
  }
  io.run_for(std::chrono::milliseconds(500));
  // Prints the number that finished the handshake, which can be fewer than requested.
  std::printf("ready %lld\n", static_cast<long long>(connected));
  std::fflush(stdout);
  std::string line;
  // Any line on standard input, or its end, ends the hold.
  std::getline(std::cin, line);
  return connected == options.connections ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (argc < 2) {
    std::cerr << "usage: fanout-load fanout|idle [--port P] [--viewers N] [--rate R] [--seconds S] [--connections N]\n";
    return 2;
  }
  options.mode = argv[1];
  // Flags are read in name/value pairs. Unknown names are ignored, a trailing flag without a value
  // is skipped, and `stoi` throws on a value that is not a number.
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::stoi(argv[i + 1]);
    if (name == "--port") options.port = static_cast<unsigned short>(value);
    else if (name == "--viewers") options.viewers = value;
    else if (name == "--rate") options.rate = value;
    else if (name == "--seconds") options.seconds = value;
    else if (name == "--connections") options.connections = value;
  }
  if (options.mode == "fanout") return run_fanout(options);
  if (options.mode == "idle") return run_idle(options);
  std::cerr << "unknown mode " << options.mode << "\n";
  return 2;
}

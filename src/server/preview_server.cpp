/*
 * Sets up the preview server in a fixed order. Construction makes one single-threaded io_context
 * per worker. bind() parses the address and creates the listener on those contexts. start() begins
 * accepting and runs each context on its own thread. stop() tears this down and leaves the server
 * unusable, so a later bind() or start() throws std::logic_error; calling stop() again, as the
 * destructor does, does nothing.
 */
#include "preview_server.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <charconv>
#include <stdexcept>
#include <string>

#include "listener.hpp"

namespace orvana::server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

unsigned default_worker_count() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 2 : count;
}

tcp::endpoint parse_listen_address(std::string_view address) {
  const auto colon = address.rfind(':');
  const auto bad = [&] { return std::invalid_argument("invalid listen address \"" + std::string(address) + "\""); };
  if (colon == std::string_view::npos || colon + 1 == address.size()) throw bad();
  auto host = address.substr(0, colon);
  // Brackets are stripped only as a pair, and the port is split at the last colon, so "[::1]:8080"
  // gives host "::1" and port 8080.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  const auto port_text = address.substr(colon + 1);
  const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // from_chars accepts digits only, so "80x" and "+80" fail here, and "70000" fails the range
  // check.
  if (error != std::errc{} || end != port_text.data() + port_text.size() || port > 65535) throw bad();
  boost::system::error_code parse_error;
  const auto ip = net::ip::make_address(std::string(host), parse_error);
  if (parse_error) throw bad();
  return {ip, static_cast<unsigned short>(port)};
}

PreviewServer::PreviewServer(EventEmitter& events, std::string_view page)
    : hub_(events), page_(page) {
  for (unsigned i = 0, n = default_worker_count(); i < n; ++i)
    contexts_.push_back(std::make_unique<net::io_context>(1));
}

PreviewServer::~PreviewServer() { stop(); }

void PreviewServer::bind(std::string_view address) {
  if (contexts_.empty()) throw std::logic_error("PreviewServer::bind() after stop()");
  listener_ = std::make_shared<Listener>(contexts_, parse_listen_address(address), hub_, page_);
}

tcp::endpoint PreviewServer::local_endpoint() const { return listener_->local_endpoint(); }

void PreviewServer::start() {
  if (!listener_ || contexts_.empty()) throw std::logic_error("PreviewServer::start() needs a bound, unstopped server");
  listener_->run();
  // Each thread borrows a context owned by contexts_, which stop() clears only after the threads
  // are joined.
  for (auto& context : contexts_) workers_.emplace_back([&context = *context] {
    // Keeps running while idle: work arrives from the listener and other threads.
    auto guard = net::make_work_guard(context);
    context.run();
  });
}

void PreviewServer::stop() {
  if (contexts_.empty()) return;
  for (auto& context : contexts_) context->stop();
  workers_.clear();  // joins
  listener_.reset();
  contexts_.clear();  // destroys every pending handler, which closes every socket
}

}  // namespace orvana::server

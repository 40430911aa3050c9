#include "preview_server.hpp"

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
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  const auto port_text = address.substr(colon + 1);
  const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (error != std::errc{} || end != port_text.data() + port_text.size() || port > 65535) throw bad();
  boost::system::error_code parse_error;
  const auto ip = net::ip::make_address(std::string(host), parse_error);
  if (parse_error) throw bad();
  return {ip, static_cast<unsigned short>(port)};
}

PreviewServer::PreviewServer(EventEmitter& events, std::string_view page)
    : hub_(events), page_(page) {
  context_.emplace(static_cast<int>(default_worker_count()));
}

PreviewServer::~PreviewServer() { stop(); }

void PreviewServer::bind(std::string_view address) {
  listener_ = std::make_shared<Listener>(*context_, parse_listen_address(address), hub_, page_);
}

tcp::endpoint PreviewServer::local_endpoint() const { return listener_->local_endpoint(); }

void PreviewServer::start() {
  if (!listener_ || !context_) throw std::logic_error("PreviewServer::start() needs a bound, unstopped server");
  listener_->run();
  for (unsigned i = 0, n = default_worker_count(); i < n; ++i) workers_.emplace_back([this] { context_->run(); });
}

void PreviewServer::stop() {
  if (!context_) return;
  context_->stop();
  workers_.clear();  // joins
  listener_.reset();
  context_.reset();  // destroys every pending handler, which closes every socket
}

}  // namespace orvana::server

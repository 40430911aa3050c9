#include "listener.hpp"

#include <chrono>
#include <system_error>

#include "diagnostics.hpp"
#include "http_session.hpp"

namespace orvana::server {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr int kListenBacklog = 1024;
// After a failed accept (out of file descriptors, say) wait a moment instead
// of spinning on the same failure.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(50);

[[noreturn]] void fail(const char* what, const tcp::endpoint& endpoint, boost::system::error_code error) {
  throw std::system_error(error, std::string("cannot ") + what + " " + endpoint.address().to_string() + ":" +
                                     std::to_string(endpoint.port()));
}
}  // namespace

Listener::Listener(std::vector<std::unique_ptr<net::io_context>>& workers, const tcp::endpoint& endpoint, Hub& hub,
                   const ViewerPageResponse& viewer_page)
    : workers_(workers),
      acceptor_(workers.front()->get_executor()),
      retry_timer_(workers.front()->get_executor()),
      hub_(hub),
      viewer_page_(viewer_page) {
  boost::system::error_code error;
  acceptor_.open(endpoint.protocol(), error);
  if (error) fail("open a socket for", endpoint, error);
  // Lets a restarted server bind while old connections linger in TIME_WAIT; a
  // port that another program is listening on still fails to bind.
  acceptor_.set_option(net::socket_base::reuse_address(true), error);
  if (error) fail("configure a socket for", endpoint, error);
  acceptor_.bind(endpoint, error);
  if (error) fail("bind", endpoint, error);
  acceptor_.listen(kListenBacklog, error);
  if (error) fail("listen on", endpoint, error);
}

void Listener::run() { accept_next(); }

void Listener::accept_next() {
  auto& worker = *workers_[next_worker_++ % workers_.size()];
  acceptor_.async_accept(worker.get_executor(), [self = shared_from_this()](boost::beast::error_code error, HttpSocket socket) {
                           self->on_accept(error, std::move(socket));
                         });
}

void Listener::on_accept(boost::beast::error_code error, HttpSocket socket) {
  if (error == net::error::operation_aborted) return;
  if (error) {
    report("Accepting a connection failed: " + error.message());
    retry_timer_.expires_after(kAcceptRetryDelay);
    retry_timer_.async_wait([self = shared_from_this()](boost::beast::error_code wait_error) {
      if (!wait_error) self->accept_next();
    });
    return;
  }
  // Frames are small and latency matters more than packet count.
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<HttpSession>(std::move(socket), hub_, viewer_page_)->run();
  accept_next();
}

}  // namespace orvana::server

#include "preview_session.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "diagnostics.hpp"
#include "text_frame_handler.hpp"

namespace orvana::server {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;

namespace {

bool is_loopback(const net::ip::address& address) {
  if (address.is_v4()) return address.to_v4().is_loopback();
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6).is_loopback();
  return v6.is_loopback();
}

// Once a message turns out larger than the idle buffer, it is read on in
// steps of this size.
constexpr std::size_t kReadStepBytes = 64 * 1024;

}  // namespace

PreviewSession::PreviewSession(SessionSocket&& socket, Hub& hub, std::string connection_id,
                               net::ip::address peer)
    : ws_(std::move(socket)),
      hub_(hub),
      connection_id_(std::move(connection_id)),
      peer_(peer),
      peer_text_(peer.to_string()) {}

void PreviewSession::run(beast::http::request<beast::http::string_body> request) {
  handshake_request_ = std::move(request);
  net::dispatch(ws_.get_executor(), [self = shared_from_this()] {
    auto& ws = self->ws_;
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(beast::http::field::server, "Orvana"); }));
    ws.read_message_max(kMaxFrameBytes);
    ws.auto_fragment(false);
    ws.async_accept(self->handshake_request_,
                    [self](beast::error_code error) { self->on_accept(error); });
  });
}

void PreviewSession::on_accept(beast::error_code error) {
  handshake_request_ = {};
  if (error) return;  // the handshake already answered the client; no session was made
  registered_ = true;
  auto first_frame = hub_.start_session(connection_id_, weak_from_this());
  // Queued directly rather than posted: relays that other threads posted since
  // the registration must come after it.
  pending_bytes_ += first_frame->size();
  enqueue({std::move(first_frame), false});
  read_next();
}

// Reads a message piece by piece: the first piece only as large as the
// buffer's in-object capacity, so a connection waiting for its next message
// holds no read buffer on the heap.
void PreviewSession::read_next() {
  const auto limit = message_.size() == 0 ? MessageBuffer::in_object_capacity() : kReadStepBytes;
  ws_.async_read_some(message_, limit, [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
    self->on_read(error, bytes);
  });
}

void PreviewSession::on_read(beast::error_code error, std::size_t) {
  if (error) {
    end();
    return;
  }
  if (ws_.is_message_done()) {
    on_message();
    message_.reset();
  }
  read_next();
}

void PreviewSession::on_message() {
  if (ws_.got_binary()) {
    deliver({std::make_shared<const std::string>(message_.take()), true});
    return;
  }
  handle_text_frame(hub_, message_.view(), FrameSender{*this, is_loopback(peer_), peer_text_});
}

void PreviewSession::deliver(OutgoingFrame frame) {
  if (overflowed_.load(std::memory_order_relaxed)) return;
  const auto size = frame.bytes->size();
  const auto before = pending_bytes_.fetch_add(size, std::memory_order_relaxed);
  // The frame being written never counts against the limit, so a single large
  // frame always gets through.
  if (before != 0 && before + size > kMaxBacklogBytes) {
    pending_bytes_.fetch_sub(size, std::memory_order_relaxed);
    if (!overflowed_.exchange(true))
      net::post(ws_.get_executor(), [self = shared_from_this()] { self->disconnect_slow_receiver(); });
    return;
  }
  net::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
    self->enqueue(std::move(frame));
  });
}

void PreviewSession::enqueue(OutgoingFrame frame) {
  if (overflowed_.load(std::memory_order_relaxed)) return;
  outgoing_.push_back(std::move(frame));
  if (outgoing_.size() == 1) write_next();
}

void PreviewSession::write_next() {
  const auto& frame = outgoing_.front();
  ws_.binary(frame.binary);
  ws_.async_write(net::buffer(*frame.bytes),
                  [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                    self->on_write(error, bytes);
                  });
}

void PreviewSession::on_write(beast::error_code error, std::size_t) {
  if (outgoing_.empty()) return;
  pending_bytes_.fetch_sub(outgoing_.front().bytes->size(), std::memory_order_relaxed);
  outgoing_.pop_front();
  if (error) {
    // The connection is gone; the pending read ends the session.
    for (const auto& frame : outgoing_) pending_bytes_.fetch_sub(frame.bytes->size());
    outgoing_.clear();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
    return;
  }
  if (!outgoing_.empty()) write_next();
}

void PreviewSession::disconnect_slow_receiver() {
  report("Disconnecting connection " + connection_id_ + " (" + peer_text_ + "): more than " +
         std::to_string(kMaxBacklogBytes / (1024 * 1024)) + " MiB waiting to be sent");
  // The frame in flight stays queued until its write fails; enqueue() drops
  // everything from now on.
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).shutdown(net::socket_base::shutdown_both, ignored);
  beast::get_lowest_layer(ws_).close(ignored);
}

void PreviewSession::end() {
  if (!registered_) return;
  registered_ = false;
  hub_.end_session(connection_id_);
}

}  // namespace orvana::server

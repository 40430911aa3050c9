#pragma once
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <string>

#include "hub.hpp"
#include "socket_types.hpp"
#include "message_buffer.hpp"
#include "outgoing_frame.hpp"

namespace orvana::server {

// Frames larger than this are never delivered to a session.
inline constexpr std::size_t kMaxFrameBytes = 100 * 1024 * 1024;
// A receiver with more than this waiting to be written (beyond the frame in
// flight) is too slow to keep up and is disconnected, so it can neither hold
// up the others nor make the server's memory grow without bound.
inline constexpr std::size_t kMaxBacklogBytes = 8 * 1024 * 1024;

// One WebSocket connection of the preview protocol. All its work runs on the
// connection's strand; other threads reach it only through deliver().
class PreviewSession : public Mailbox, public std::enable_shared_from_this<PreviewSession> {
 public:
  PreviewSession(SessionSocket&& socket, Hub& hub, std::string connection_id,
                 boost::asio::ip::address peer);

  // Completes the handshake for the upgrade request, then registers with the hub.
  // A failed handshake leaves no trace in the hub.
  void run(boost::beast::http::request<boost::beast::http::string_body> request);

  void deliver(OutgoingFrame frame) override;

 private:
  void on_accept(boost::beast::error_code error);
  void read_next();
  void on_read(boost::beast::error_code error, std::size_t bytes);
  void on_message();
  void enqueue(OutgoingFrame frame);
  void write_next();
  void on_write(boost::beast::error_code error, std::size_t bytes);
  void disconnect_slow_receiver();
  void end();

  boost::beast::websocket::stream<SessionSocket> ws_;
  MessageBuffer message_;
  boost::beast::http::request<boost::beast::http::string_body> handshake_request_;
  Hub& hub_;
  const std::string connection_id_;
  const boost::asio::ip::address peer_;
  const std::string peer_text_;
  std::deque<OutgoingFrame> outgoing_;
  std::atomic<std::size_t> pending_bytes_{0};
  std::atomic<bool> overflowed_{false};
  bool registered_ = false;
};

}  // namespace orvana::server

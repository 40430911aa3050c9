#pragma once
// Sockets and streams of the preview server, on concrete executor types: the
// type-erased default executor costs measurably on every operation.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/core/rate_policy.hpp>

namespace orvana::server {

using Executor = boost::asio::io_context::executor_type;
using Acceptor = boost::asio::basic_socket_acceptor<boost::asio::ip::tcp, Executor>;
// Each connection lives on one worker thread (an io_context run by one thread).
using HttpSocket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, Executor>;
using HttpStream = boost::beast::basic_stream<boost::asio::ip::tcp, Executor, boost::beast::unlimited_rate_policy>;
// A WebSocket session also gets a strand: other threads post to it, and a
// strand keeps what was posted in the order it was posted, which is what keeps
// broadcasts in one common order for every receiver.
using SessionExecutor = boost::asio::strand<Executor>;
using SessionSocket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, SessionExecutor>;

}  // namespace orvana::server

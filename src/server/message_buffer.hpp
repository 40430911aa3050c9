#pragma once
#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <string>
#include <string_view>

namespace orvana::server {

// The buffer one incoming WebSocket message is read into. An idle connection
// waits with at most the string's in-object capacity prepared, so thousands of
// idle viewers hold no read buffers on the heap; reset() returns a large
// message's memory at once.
class MessageBuffer {
 public:
  using const_buffers_type = boost::asio::const_buffer;
  using mutable_buffers_type = boost::asio::mutable_buffer;

  // Bytes that fit without a heap allocation.
  static std::size_t in_object_capacity() { return std::string().capacity(); }

  std::size_t size() const { return size_; }
  std::size_t max_size() const { return storage_.max_size(); }
  std::size_t capacity() const { return storage_.capacity(); }
  const_buffers_type data() const { return {storage_.data(), size_}; }
  mutable_buffers_type prepare(std::size_t n) {
    storage_.resize(size_ + n);
    return {storage_.data() + size_, n};
  }
  void commit(std::size_t n) {
    size_ += std::min(n, storage_.size() - size_);
    storage_.resize(size_);
  }
  void consume(std::size_t n) {
    n = std::min(n, size_);
    storage_.erase(0, n);
    size_ -= n;
  }

  std::string_view view() const { return {storage_.data(), size_}; }
  std::string take() {
    storage_.resize(size_);
    size_ = 0;
    return std::exchange(storage_, std::string());
  }
  void reset() {
    std::string().swap(storage_);
    size_ = 0;
  }

 private:
  std::string storage_;
  std::size_t size_ = 0;
};

}  // namespace orvana::server

#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orvana::pdf {

// Writes to an open file descriptor through an 8192-byte buffer and counts the
// bytes written so far. Write failures throw std::system_error.
class BufferedFile {
 public:
  explicit BufferedFile(int fd) : fd_(fd) {}
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  void write(std::string_view bytes);
  void put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
    ++offset_;
  }
  void flush();
  std::uint64_t offset() const { return offset_; }

 private:
  void write_all(const char* data, std::size_t size);

  int fd_;
  char buffer_[8192];
  std::size_t used_ = 0;
  std::uint64_t offset_ = 0;
};

}  // namespace orvana::pdf

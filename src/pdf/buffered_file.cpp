/*
 * Collects small writes in the buffer and sends them through `write_all`, which retries on EINTR
 * and continues after partial writes. `offset_` counts every byte accepted, whether it was
 * buffered or written.
 */
#include "pdf/buffered_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace orvana::pdf {

void BufferedFile::write(std::string_view bytes) {
  if (bytes.size() <= sizeof buffer_ - used_) {
    std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  } else {
    flush();
    // After the flush, data smaller than the buffer is copied in. For example, a 5000-byte write
    // arriving with 4000 bytes buffered flushes those 4000 and then buffers the 5000.
    if (bytes.size() < sizeof buffer_) {
      std::memcpy(buffer_, bytes.data(), bytes.size());
      used_ = bytes.size();
    } else {
      write_all(bytes.data(), bytes.size());  // large stream data skips the copy
    }
  }
  offset_ += bytes.size();
}

void BufferedFile::flush() {
  write_all(buffer_, used_);
  used_ = 0;
}

void BufferedFile::write_all(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace orvana::pdf

#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "http_answer.hpp"

namespace orvana::server {

// The file an artboard picture is read from: the folder, a "/" unless it already
// ends in one, then the id with its extension set to "png" (an id "cover.jpg"
// names "cover.png", an id ".x" names ".x.png").
std::string image_file_path(std::string_view folder, std::string_view id);

// True when the id names a file directly inside the folder: not empty, no
// slash, backslash or NUL byte, and not "." or "..".
bool is_plain_file_name(std::string_view id);

// An opened regular picture file, closed with the object. Its bytes go to the
// socket straight from the page cache.
class PictureFile {
 public:
  PictureFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  PictureFile(PictureFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}
  PictureFile& operator=(PictureFile&&) = delete;
  ~PictureFile();
  int fd() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  std::uint64_t size() const { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
};

// A request for "/img/" is answered either with a complete answer (errors, or a
// picture that is not a regular file) or with a regular file to send whole as
// "image/png". The folder is the one the plugin announced; while it is empty
// nothing is looked up.
using ImageReply = std::variant<HttpAnswer, PictureFile>;
ImageReply open_image_request(std::string_view query, const std::string& folder);

// The same request answered entirely in memory.
HttpAnswer answer_image_request(std::string_view query, const std::string& folder);

}  // namespace orvana::server

/*
 * Turns an "/img/" query into the picture file it names. The query is decoded into pairs, and
 * exactly one "id" must be present and be a bare file name. The id is joined to the announced
 * folder with its extension replaced by "png", and the file is opened. A regular file is handed
 * back open, with its size, to be sent as it is. Errors and other kinds of file are answered in
 * full from memory, with errno mapped to 404, 403 or 500 and the system's message as the body.
 */
#include "image_endpoint.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <system_error>

#include "query_string.hpp"

namespace orvana::server {
namespace {

HttpAnswer text_answer(unsigned status, std::string text) {
  return {status, kPlainText, std::move(text)};
}

// ENOENT and ENOTDIR mean the path leads nowhere (404), and EACCES and EPERM mean access was
// refused (403). Any other error, EISDIR included, stays 500.
HttpAnswer system_error_answer(int error) {
  unsigned status = 500;
  if (error == ENOENT || error == ENOTDIR) status = 404;
  if (error == EACCES || error == EPERM) status = 403;
  return text_answer(status, std::system_category().message(error));
}

// Reads until end of file and retries reads interrupted by a signal. Any other failure discards
// what was read and answers with that error instead.
HttpAnswer read_all(int fd) {
  HttpAnswer answer{200, "image/png", {}};
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0)
      answer.body.append(chunk, static_cast<std::size_t>(got));
    else if (got == 0)
      return answer;
    else if (errno != EINTR)
      return system_error_answer(errno);
  }
}

// Opened non-blocking so that a pipe placed under the picture's name fails at
// once instead of holding the worker thread.
ImageReply open_picture(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return system_error_answer(errno);
  // Owns the descriptor from here on, so each early return below closes it.
  PictureFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return system_error_answer(errno);
  if (S_ISDIR(info.st_mode)) return system_error_answer(EISDIR);
  if (!S_ISREG(info.st_mode)) return read_all(fd);
  return PictureFile(file.release(), static_cast<std::uint64_t>(info.st_size));
}

}  // namespace

bool is_plain_file_name(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string image_file_path(std::string_view folder, std::string_view id) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  const auto name_start = path.size();
  path.append(id);
  const auto last_slash = path.rfind('/');
  const auto component_start = last_slash == std::string::npos ? name_start : last_slash + 1;
  const auto dot = path.rfind('.');
  // Only a dot after the name's first character starts an extension. For "cover.jpg" the dot at
  // offset 5 is cut, while for ".x" the dot is the first character and is kept.
  if (dot != std::string::npos && dot > component_start) path.erase(dot);
  path.append(".png");
  return path;
}

PictureFile::~PictureFile() {
  if (fd_ >= 0) ::close(fd_);
}

ImageReply open_image_request(std::string_view query, const std::string& folder) {
  const std::string* id = nullptr;
  int count = 0;
  const auto pairs = decode_form_query(query);
  for (const auto& [name, value] : pairs) {
    if (name == "id") {
      ++count;
      id = &value;
    }
  }
  if (count == 0) return text_answer(400, "Bad query: missing parameter `id`");
  if (count > 1) return text_answer(400, "Bad query: parameter `id` given more than once");
  if (!is_plain_file_name(*id) || folder.empty()) return text_answer(404, "File not found");
  return open_picture(image_file_path(folder, *id));
}

HttpAnswer answer_image_request(std::string_view query, const std::string& folder) {
  auto reply = open_image_request(query, folder);
  if (auto* answer = std::get_if<HttpAnswer>(&reply)) return std::move(*answer);
  return read_all(std::get<PictureFile>(reply).fd());
}

}  // namespace orvana::server

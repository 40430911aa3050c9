/*
 * Swaps a program file for new bytes in one step. install_executable reads the old file's mode,
 * writes the bytes into a uniquely named temporary file beside it, copies the mode, then flushes,
 * closes and renames the file over the target. Every failure after the temporary file exists
 * removes it and throws UpdateError through fail, with the step and the errno text.
 */
#include "shell/updater/install_executable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/updater/update_error.hpp"

namespace orvana::shell {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const char* step, int error) {
  throw UpdateError("installing the update failed: " + std::string(step) + " " + file.string() + ": " +
                    std::strerror(error));
}

}  // namespace

void install_executable(const std::filesystem::path& target, std::string_view contents) {
  struct stat current {};
  // The target must already exist because its mode is copied; a missing target stops the install
  // before anything is written.
  if (::stat(target.c_str(), &current) != 0) fail(target, "cannot read", errno);

  // The temporary file sits in the target's directory, so the rename stays within one file system.
  // mkstemp replaces the X's in place.
  std::string temporary = target.string() + ".update-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail(target.parent_path(), "cannot write a file in", errno);
  // errno is saved first, because close and unlink may overwrite it.
  auto abandon = [&](const char* step) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    fail(temporary, step, error);
  };
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      // An interrupted write is retried, and a short write continues from the new offset.
      if (errno == EINTR) continue;
      abandon("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  // Copies only the permission bits, setuid, setgid and sticky included, not the file type.
  if (::fchmod(fd, current.st_mode & 07777) != 0) abandon("cannot set the permissions of");
  // Flushing before the rename means the target's name never points at data that has not reached
  // the disk.
  if (::fsync(fd) != 0) abandon("cannot flush");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail(temporary, "cannot close", error);
  }
  // rename replaces the target in one step; processes still running the old file keep the old file
  // open.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail(target, "cannot replace", error);
  }
}

}  // namespace orvana::shell

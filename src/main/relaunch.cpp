/*
 * Caches the program path and restarts the program. `relaunch` forks a child that closes the
 * descriptors it inherited, waits for the parent to end and then executes the cached path, while
 * the parent exits at once.
 */
#include "main/relaunch.hpp"

#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>

#include "main/app_menu.hpp"

namespace orvana::app {

const std::string& executable_path() {
  // A function-local static: the path is read on the first call, and later calls return that same
  // text even after the file is replaced.
  static const std::string path = std::filesystem::read_symlink("/proc/self/exe").string();
  return path;
}

void relaunch() {
  const std::string& path = executable_path();
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent has other threads.
    ::syscall(SYS_close_range, 3U, UINT_MAX, 0U);
    ::setsid();
    const timespec pause{0, 50'000'000};
    while (::getppid() == parent) ::nanosleep(&pause, nullptr);
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
    ::_exit(127);
  }
  exit_immediately(0);
}

}  // namespace orvana::app

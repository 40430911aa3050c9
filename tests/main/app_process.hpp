#pragma once
// Runs the real orvana executable for end-to-end tests: its own per-user
// folders, standard error captured, killed when the test is done with it.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace orvana::test {

inline constexpr unsigned short kPreviewPort = 31028;

// True when something accepts connections on 127.0.0.1:port.
inline bool port_accepts(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// True when the port can be bound on every interface, as the app will.
inline bool port_free(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A folder of this test's own under the temporary directory, named after
// `prefix`, the process and the running test; emptied if a run left it behind.
inline std::filesystem::path per_test_folder(const std::string& prefix) {
  const auto folder = std::filesystem::temp_directory_path() /
                      (prefix + "-" + std::to_string(::getpid()) + "-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  return folder;
}

template <typename Predicate>
bool wait_for(Predicate done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class AppProcess {
 public:
  AppProcess(const std::string& executable, const std::filesystem::path& home) : stderr_path_(home / "stderr.txt") {
    std::filesystem::create_directories(home);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(err, STDERR_FILENO);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      ::execl(executable.c_str(), executable.c_str(), nullptr);
      ::_exit(127);
    }
  }
  ~AppProcess() {
    if (!status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The exit status once the process has ended (-signal when killed by one).
  std::optional<int> exit_status(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
    wait_for([&] { return poll(); }, wait);
    return status_;
  }
  bool running() { return !poll(); }

  std::string error_output() const {
    std::ifstream in(stderr_path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  bool poll() {
    if (status_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
  }

  pid_t pid_ = -1;
  std::filesystem::path stderr_path_;
  std::optional<int> status_;
};

}  // namespace orvana::test

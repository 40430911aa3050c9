// shell-startup-probe: starts the real shell with the packaged interface and
// the app's own setup (the preview server on a free port), then prints
//   first_bridge_call_ms  time from process start to the page's first call
//   private_mb            private memory of this process and the web engine's
//                         processes, 10 s after that call
// Run it under a display: xvfb-run -a build/<dir>/tests/main/shell-startup-probe
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "com/command_dispatcher.hpp"
#include "main/app_config.hpp"
#include "main/app_menu.hpp"
#include "main/setup_step.hpp"
#include "shell/ui_thread.hpp"

namespace {

// Milliseconds since this process started: the start time, field 22 of /proc/self/stat, is in
// clock ticks since boot and is subtracted from the first number in /proc/uptime. For example,
// 12345 ticks at 100 ticks per second is 123.45 s; with an uptime of 125.00 s the result is 1550
// ms.
double process_age_ms() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields are read from after the last ')' because the command name in field 2 may hold spaces or
  // parentheses; +2 skips the ') ' so the stream starts at field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: start time in clock ticks
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream uptime("/proc/uptime");
  double now = 0;
  uptime >> now;
  return (now - started) * 1000.0;
}

// Field 4 of the process's stat file; -1 when the file cannot be read, as for a process that has
// already gone, which matches no pid in a tree.
int parent_of(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string state;
  int parent = -1;
  fields >> state >> parent;
  return parent;
}

// Private_Clean + Private_Dirty of a process, in kB.
long private_kb(int pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  long total = 0;
  for (std::string line; std::getline(rollup, line);) {
    std::istringstream words(line);
    std::string key;
    long value = 0;
    if (words >> key >> value && (key == "Private_Clean:" || key == "Private_Dirty:")) total += value;
  }
  return total;
}

// Sums private memory over root and every descendant, printing one line per process. The scan
// repeats until a pass adds nothing, since a child may be listed before its parent has joined the
// set.
long tree_private_kb(int root) {
  std::set<int> tree{root};
  bool grew = true;
  while (grew) {
    grew = false;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
      // atoi gives 0 for names such as self, and pid > 0 skips them.
      const int pid = std::atoi(entry->d_name);
      if (pid > 0 && !tree.contains(pid) && tree.contains(parent_of(pid))) grew = tree.insert(pid).second;
    }
    closedir(proc);
  }
  long total = 0;
  for (const int pid : tree) {
    std::ifstream name("/proc/" + std::to_string(pid) + "/comm");
    std::string comm;
    std::getline(name, comm);
    const long kb = private_kb(pid);
    std::printf("  %-22s %8.1f MB private\n", comm.c_str(), kb / 1024.0);
    total += kb;
  }
  return total;
}

}  // namespace

int main() {
  using namespace orvana;
  orvana::shell::MainWindowSlot slot;
  com::CommandDispatcher commands(&shell::post_to_ui);
  std::optional<double> first_call_ms;
  shell::ShellParts parts{
      app::build_app_menu(),
      [](std::string_view) {},
      [&](shell::AppShell& shell) { app::run_setup(shell, slot, "127.0.0.1:0"); },
      [&](std::string_view name, const shell::Json& args, const shell::Responder& responder) {
        commands.dispatch(name, args, responder);
      },
      app::app_config(),
      [&](std::string_view, std::string_view) {
        if (first_call_ms) return;
        first_call_ms = process_age_ms();
        // Quits ten seconds after the first call, so memory is measured once start-up has settled.
        g_timeout_add_seconds(10, [](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        }, nullptr);
      }};
  g_timeout_add_seconds(120, [](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
  shell::run_shell(std::move(parts));
  if (!first_call_ms) {
    std::puts("the page never called the host");
    app::exit_immediately(1);
  }
  // Memory is taken after the loop ends, over this process and its descendants, such as the web
  // engine's processes; kB / 1024 gives MB.
  std::printf("first_bridge_call_ms %.0f\nprivate_mb %.1f\n", *first_call_ms, tree_private_kb(getpid()) / 1024.0);
  app::exit_immediately(0);
}

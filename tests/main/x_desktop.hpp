#pragma once
// The virtual display as a user meets it, through xdotool: real pointer
// presses and moves, and where windows are.
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace orvana::test {

// Runs a shell command and returns what it printed.
inline std::string run(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string output;
  if (!pipe) return output;
  std::array<char, 4096> chunk{};
  while (const std::size_t n = fread(chunk.data(), 1, chunk.size(), pipe.get())) output.append(chunk.data(), n);
  return output;
}

// The first visible window that `xdotool search` finds with `criteria`
// ("--pid 123", "--class orvana"); empty when there is none.
inline std::string find_window(const std::string& criteria) {
  std::string id = run("xdotool search --onlyvisible " + criteria + " 2>/dev/null | head -n1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// Where the window is on the screen; (-1, -1) when it cannot be found.
inline std::pair<int, int> window_position(const std::string& window) {
  const std::string geometry = run("xdotool getwindowgeometry " + window + " 2>/dev/null");
  int x = -1, y = -1;
  const auto at = geometry.find("Position: ");
  if (at != std::string::npos) std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y);
  return {x, y};
}

// Presses the primary button at (x, y) of the window, moves the pointer by
// (120, 80) in steps and lets go.
inline void press_and_move(const std::string& window, int x, int y) {
  run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
      " mousedown 1 sleep 0.3 mousemove_relative -- 40 30 sleep 0.2 mousemove_relative -- 40 30"
      " sleep 0.2 mousemove_relative -- 40 20 sleep 0.2 mouseup 1");
}

}  // namespace orvana::test

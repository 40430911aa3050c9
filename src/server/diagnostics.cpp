/*
 * Appends the newline in the same buffer so a single fwrite emits the whole line, then flushes.
 */
#include "diagnostics.hpp"

#include <cstdio>
#include <string>

namespace orvana::server {

void report(std::string_view line) {
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line).push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace orvana::server

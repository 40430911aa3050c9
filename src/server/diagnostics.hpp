#pragma once
#include <string_view>

namespace orvana::server {

// Writes one diagnostic line to standard error. The line goes out in a single
// write so lines from different worker threads never interleave.
void report(std::string_view line);

}  // namespace orvana::server

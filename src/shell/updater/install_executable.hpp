#pragma once
#include <filesystem>
#include <string_view>

namespace orvana::shell {

// Replaces the executable at `target` with `contents` in one step: the new
// file is written and flushed beside it, given the old file's permissions and
// renamed over it, so a crash leaves either the old or the new program.
// Throws UpdateError naming the file and the reason.
void install_executable(const std::filesystem::path& target, std::string_view contents);

}  // namespace orvana::shell

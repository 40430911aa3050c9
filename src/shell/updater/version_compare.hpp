#pragma once
#include <string_view>

namespace orvana::shell {

// Compares two semantic versions ("4.0.0", "v4.1.0-beta.2", build metadata
// ignored): negative, zero or positive as `a` is older, equal or newer than
// `b`. A pre-release is older than its release. Throws UpdateError for a text
// that is not a version.
int compare_versions(std::string_view a, std::string_view b);

}  // namespace orvana::shell

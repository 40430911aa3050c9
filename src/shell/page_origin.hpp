#pragma once
#include <string_view>

namespace orvana::shell {

// The packaged page's origin: the private scheme on the host "localhost".
inline constexpr std::string_view kPageScheme = "orvana";
inline constexpr std::string_view kPageOrigin = "orvana://localhost";

// True for addresses of the packaged page ("orvana://localhost/..." only).
bool is_packaged_page_uri(std::string_view uri);

}  // namespace orvana::shell

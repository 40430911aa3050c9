#pragma once
#include <string>
#include <string_view>

namespace orvana::shell {

// The packaged page's origin: the private scheme on the host "localhost".
inline constexpr std::string_view kPageScheme = "orvana";
inline constexpr std::string_view kPageOrigin = "orvana://localhost";

// The address the window loads for the packaged `page`. The entry page
// "index.html" is loaded at the root, so the interface's client-side routes
// start at "/" (its router would take "/index.html" for an unknown route).
std::string packaged_page_address(std::string_view page);

// True for addresses of the packaged page ("orvana://localhost/..." only).
bool is_packaged_page_uri(std::string_view uri);

}  // namespace orvana::shell

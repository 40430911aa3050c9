#pragma once
#include <string>
#include <string_view>

namespace orvana::shell {

// Standard Base64 with padding. Line breaks and spaces are ignored on decode;
// any other stray character makes decode throw std::invalid_argument.
std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);

}  // namespace orvana::shell

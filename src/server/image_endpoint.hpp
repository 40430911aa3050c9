#pragma once
#include <string>
#include <string_view>

#include "http_answer.hpp"

namespace orvana::server {

// The file an artboard picture is read from: the folder, a "/" unless it already
// ends in one, then the id with its extension set to "png" (an id "cover.jpg"
// names "cover.png", an id ".x" names ".x.png").
std::string image_file_path(std::string_view folder, std::string_view id);

// True when the id names a file directly inside the folder: not empty, no
// slash, backslash or NUL byte, and not "." or "..".
bool is_plain_file_name(std::string_view id);

// Answers a request for "/img/" with the given query string. The folder is the
// one the plugin announced; while it is empty nothing is looked up. The file is
// read whole and sent as "image/png" whatever it holds.
HttpAnswer answer_image_request(std::string_view query, const std::string& folder);

}  // namespace orvana::server

#pragma once
#include <string_view>

#include "shell/responder.hpp"

namespace orvana::com {

// Reads the argument `key` of `command`, which must hold a JSON object.
// Throws std::invalid_argument with the rejection text:
//   invalid args `msg` for command `start_merged_pdf`: command start_merged_pdf missing required key msg
const shell::Json& object_arg(std::string_view command, const shell::Json& args, std::string_view key);

}  // namespace orvana::com

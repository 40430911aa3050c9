#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvana::server {

// Decodes a query string the way HTML forms encode it: pairs separated by "&",
// name and value split at the first "=", "+" for a space, percent escapes decoded
// to bytes. A malformed escape stays as written. Empty pairs are skipped.
std::vector<std::pair<std::string, std::string>> decode_form_query(std::string_view query);

// Decodes percent escapes only ("+" stays "+"); malformed escapes stay as written.
std::string percent_decode(std::string_view text);

}  // namespace orvana::server

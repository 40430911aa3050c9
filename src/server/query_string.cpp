/*
 * Decodes URL query text. decode_form_query splits at "&" and at the first "=" of each pair, then
 * decodes both sides with "+" read as a space. percent_decode decodes percent escapes but leaves
 * "+" as it is.
 */
#include "query_string.hpp"

namespace orvana::server {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A "%" without two hex digits after it is copied literally, so "%zz" and a trailing "%4" stay
    // as written.
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plus_is_space && c == '+' ? ' ' : c);
  }
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) { return decode(text, false); }

std::vector<std::pair<std::string, std::string>> decode_form_query(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const auto end = query.find('&');
    const auto pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    // Empty pairs, as between "&&", are skipped, and a pair without "=" gets an empty value. For
    // example, "id=a%2Fb+c" yields ("id", "a/b c").
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos)
      pairs.emplace_back(decode(pair, true), std::string{});
    else
      pairs.emplace_back(decode(pair.substr(0, equals), true), decode(pair.substr(equals + 1), true));
  }
  return pairs;
}

}  // namespace orvana::server

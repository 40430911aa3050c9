/*
 * Parses version texts into three numeric core parts plus dot-separated pre-release identifiers,
 * and orders two versions by semantic-versioning precedence. parse strips a leading 'v' and
 * everything from '+', splits the pre-release off at the first '-', and throws UpdateError for any
 * malformed part. compare_versions compares the cores numerically, then ranks a release above its
 * pre-releases, then walks the identifiers pairwise with compare_identifiers.
 */
#include "shell/updater/version_compare.hpp"

#include <charconv>
#include <string>
#include <vector>

#include "shell/updater/update_error.hpp"

namespace orvana::shell {

namespace {

struct Version {
  unsigned long long core[3];
  // Views into the caller's text, so a Version is usable only while that text lives; empty when
  // there is no '-'.
  std::vector<std::string_view> pre;
};

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Always yields at least one part and keeps empty ones: "1..2" gives "1", "", "2", and "" gives
// one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

Version parse(std::string_view text) {
  const std::string original(text);
  if (text.starts_with('v')) text.remove_prefix(1);
  // Metadata goes before the '-' search, so "1.0.0+build-5" has no pre-release.
  text = text.substr(0, text.find('+'));
  Version version{};
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre = split(text.substr(dash + 1), '.');
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) throw UpdateError("\"" + original + "\" is not a version of the form MAJOR.MINOR.PATCH");
  for (int i = 0; i < 3; ++i) {
    const auto part = core[i];
    // all_digits rejects signs and trailing text that from_chars would stop before without error,
    // so from_chars can only fail on overflow here.
    if (!all_digits(part) ||
        std::from_chars(part.data(), part.data() + part.size(), version.core[i]).ec != std::errc())
      throw UpdateError("\"" + original + "\" is not a version of the form MAJOR.MINOR.PATCH");
  }
  for (const auto identifier : version.pre)
    if (identifier.empty()) throw UpdateError("\"" + original + "\" has an empty pre-release identifier");
  return version;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = all_digits(a), b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Digit strings compare by length, then character by character, so any size orders numerically
    // without parsing: "9" < "10".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  // A numeric identifier ranks below an alphanumeric one: "2" < "alpha".
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b) {
  const Version left = parse(a), right = parse(b);
  for (int i = 0; i < 3; ++i)
    if (left.core[i] != right.core[i]) return left.core[i] < right.core[i] ? -1 : 1;
  // "1.0.0" against "1.0.0-rc.1" returns 1.
  if (left.pre.empty() || right.pre.empty()) return left.pre.empty() == right.pre.empty() ? 0 : (left.pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < left.pre.size() && i < right.pre.size(); ++i)
    if (const int order = compare_identifiers(left.pre[i], right.pre[i])) return order;
  if (left.pre.size() == right.pre.size()) return 0;
  // With all shared identifiers equal, "alpha" against "alpha.1" returns -1.
  return left.pre.size() < right.pre.size() ? -1 : 1;
}

}  // namespace orvana::shell

#include "shell/page_origin.hpp"

namespace orvana::shell {

bool is_packaged_page_uri(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  const std::string_view rest = uri.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace orvana::shell

/*
 * Builds addresses under kPageOrigin and tells whether an address belongs to that origin.
 */
#include "shell/page_origin.hpp"

namespace orvana::shell {

std::string packaged_page_address(std::string_view page) {
  if (page.empty() || page == "index.html") return std::string(kPageOrigin) + "/";
  return std::string(kPageOrigin) + "/" + std::string(page);
}

bool is_packaged_page_uri(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  const std::string_view rest = uri.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace orvana::shell

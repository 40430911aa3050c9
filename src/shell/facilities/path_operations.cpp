/*
 * Grants the path facility: named per-user folders, looked up through GLib's XDG functions on
 * every call, plus a join operation. The application's own folders append the identifier to the
 * user data, config or cache folder. The other folders are GLib's own, with trailing slashes
 * removed. None of these operations create the folders they name.
 */
#include "shell/facilities/path_operations.hpp"

#include <glib.h>

#include <filesystem>

namespace orvana::shell {

namespace {

// Strips every trailing slash but keeps a lone "/", so the root stays a valid path; "/home/u//"
// becomes "/home/u".
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string special_dir(GUserDirectory which, const char* fallback_name) {
  // GLib returns null when the user has no such folder configured. The fallback is the named
  // folder under home, so Documents gives "/home/u/Documents" whether or not that folder exists.
  if (const char* dir = g_get_user_special_dir(which)) return without_trailing_slash(dir);
  return without_trailing_slash((std::filesystem::path(g_get_home_dir()) / fallback_name).string());
}

std::string join(const Json& args) {
  const auto parts = args.find("paths");
  if (parts == args.end() || !parts->is_array()) throw FacilityError("argument \"paths\" must be a list of texts");
  std::filesystem::path joined;
  for (const auto& part : *parts) {
    if (!part.is_string()) throw FacilityError("argument \"paths\" must be a list of texts");
    // An absolute part replaces everything joined so far, as path appending does: ["a", "/b", "c"]
    // gives "/b/c".
    joined /= part.get<std::string>();
  }
  // lexically_normal resolves "." and ".." without touching the disk, so ["a/", "../b"] gives "b".
  // An empty list gives an empty text.
  return without_trailing_slash(joined.lexically_normal().string());
}

}  // namespace

std::string app_data_dir(const std::string& identifier) {
  return (std::filesystem::path(g_get_user_data_dir()) / identifier).string();
}

void grant_path_operations(FacilityTable& table, const std::string& identifier) {
  auto folder = [&table](const char* operation, std::function<std::string()> resolve) {
    table.grant_sync("path", operation, [resolve = std::move(resolve)](const Json&) -> Json { return resolve(); });
  };
  // appDataDir and appLocalDataDir resolve to the same folder.
  folder("appDataDir", [identifier] { return app_data_dir(identifier); });
  folder("appLocalDataDir", [identifier] { return app_data_dir(identifier); });
  folder("appConfigDir", [identifier] { return (std::filesystem::path(g_get_user_config_dir()) / identifier).string(); });
  folder("appCacheDir", [identifier] { return (std::filesystem::path(g_get_user_cache_dir()) / identifier).string(); });
  folder("homeDir", [] { return without_trailing_slash(g_get_home_dir()); });
  folder("dataDir", [] { return without_trailing_slash(g_get_user_data_dir()); });
  folder("localDataDir", [] { return without_trailing_slash(g_get_user_data_dir()); });
  folder("documentDir", [] { return special_dir(G_USER_DIRECTORY_DOCUMENTS, "Documents"); });
  folder("downloadDir", [] { return special_dir(G_USER_DIRECTORY_DOWNLOAD, "Downloads"); });
  folder("desktopDir", [] { return special_dir(G_USER_DIRECTORY_DESKTOP, "Desktop"); });
  folder("tempDir", [] { return without_trailing_slash(g_get_tmp_dir()); });
  table.grant_sync("path", "join", [](const Json& args) -> Json { return join(args); });
}

}  // namespace orvana::shell

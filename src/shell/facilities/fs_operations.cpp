/*
 * Grants the fs facility as synchronous operations, each settling its responder before it returns.
 * Every path argument must be absolute, or the call rejects before the disk is touched. Contents
 * travel as plain text for the text variants and as Base64 for readFile and writeFile. Failures
 * from streams and std::filesystem become FacilityError texts shaped like "cannot read /a/b:
 * reason", and grant_sync hands that text to the page as the rejection.
 */
#include "shell/facilities/fs_operations.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/updater/base64.hpp"

namespace orvana::shell {

namespace fs = std::filesystem;

namespace {

fs::path path_arg(const Json& args, const char* key) {
  fs::path path = text_arg(args, key);
  if (!path.is_absolute()) throw FacilityError("path \"" + path.string() + "\" is not absolute");
  return path;
}

[[noreturn]] void fail(const char* what, const fs::path& path, const std::error_code& error) {
  throw FacilityError(std::string(what) + " " + path.string() + ": " + error.message());
}

// Reads errno at the point of failure, because file streams report only a failed state and carry
// no error code of their own.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read", path, last_error());
  // Reads the whole file into memory in one pass; an empty file gives an empty string.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching end of file is the normal finish; only a bad stream counts as a read error.
  if (in.bad()) fail("cannot read", path, last_error());
  return bytes;
}

void write_file(const fs::path& path, std::string_view bytes) {
  // Truncates an existing file or creates a missing one; the parent folder must already exist.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) fail("cannot write", path, last_error());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so write errors such as a full disk only show up in the state
  // checked after close.
  out.close();
  if (!out) fail("cannot write", path, last_error());
}

Json read_dir(const fs::path& path) {
  std::error_code error;
  fs::directory_iterator it(path, error);
  if (error) fail("cannot read the folder", path, error);
  Json entries = Json::array();
  // The entry queries and the increment share one error code; whatever it holds when the loop ends
  // decides whether the listing is rejected.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    const bool is_symlink = it->is_symlink(error);
    entries.push_back(Json{{"name", it->path().filename().string()},
                           {"isDirectory", it->is_directory(error)},
                           {"isFile", it->is_regular_file(error)},
                           {"isSymlink", is_symlink}});
  }
  if (error) fail("cannot read the folder", path, error);
  return entries;
}

}  // namespace

void grant_fs_operations(FacilityTable& table) {
  table.grant_sync("fs", "readTextFile", [](const Json& args) -> Json { return read_file(path_arg(args, "path")); });
  table.grant_sync("fs", "readFile",
                   [](const Json& args) -> Json { return base64_encode(read_file(path_arg(args, "path"))); });
  table.grant_sync("fs", "writeTextFile", [](const Json& args) -> Json {
    write_file(path_arg(args, "path"), text_arg(args, "contents"));
    return nullptr;
  });
  table.grant_sync("fs", "writeFile", [](const Json& args) -> Json {
    const fs::path path = path_arg(args, "path");
    std::string bytes;
    try {
      // base64_decode reports bad input with std::invalid_argument, which is rewritten here into a
      // text that names the argument.
      bytes = base64_decode(text_arg(args, "data"));
    } catch (const std::invalid_argument&) {
      throw FacilityError("argument \"data\" is not Base64 text");
    }
    write_file(path, bytes);
    return nullptr;
  });
  table.grant_sync("fs", "readDir", [](const Json& args) -> Json { return read_dir(path_arg(args, "path")); });
  table.grant_sync("fs", "mkdir", [](const Json& args) -> Json {
    const fs::path path = path_arg(args, "path");
    std::error_code error;
    // With recursive, a folder that already exists is a success. Without it, create_directory
    // returning false with no error means the folder was already there, and that is turned into
    // file_exists so the call rejects.
    if (flag_arg(args, "recursive", false)) {
      fs::create_directories(path, error);
    } else if (!fs::create_directory(path, error) && !error) {
      error = std::make_error_code(std::errc::file_exists);
    }
    if (error) fail("cannot create the folder", path, error);
    return nullptr;
  });
  table.grant_sync("fs", "remove", [](const Json& args) -> Json {
    const fs::path path = path_arg(args, "path");
    std::error_code error;
    if (flag_arg(args, "recursive", false)) {
      // remove_all returns how many entries it removed, so 0 with no error means nothing was at
      // the path. A missing path therefore rejects in both modes.
      if (fs::remove_all(path, error) == 0 && !error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    } else if (!fs::remove(path, error) && !error) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (error) fail("cannot remove", path, error);
    return nullptr;
  });
  table.grant_sync("fs", "rename", [](const Json& args) -> Json {
    const fs::path from = path_arg(args, "oldPath"), to = path_arg(args, "newPath");
    std::error_code error;
    fs::rename(from, to, error);
    // The message names only the source path, not the target.
    if (error) fail("cannot rename", from, error);
    return nullptr;
  });
  table.grant_sync("fs", "copyFile", [](const Json& args) -> Json {
    const fs::path from = path_arg(args, "fromPath"), to = path_arg(args, "toPath");
    std::error_code error;
    // An existing target is overwritten rather than treated as an error.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) fail("cannot copy", from, error);
    return nullptr;
  });
  table.grant_sync("fs", "exists", [](const Json& args) -> Json {
    std::error_code error;
    // An error while checking gives false instead of a rejection; a relative path still rejects
    // through path_arg.
    return fs::exists(path_arg(args, "path"), error);
  });
}

}  // namespace orvana::shell

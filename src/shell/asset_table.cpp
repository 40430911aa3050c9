/*
 * Looks up, decompresses and types the files of the packaged interface, which are held in a table
 * sorted by key. Request paths become keys through asset_key_for_path. resolve_asset tries the
 * exact key, then the key with ".html", then "/index.html", and decompress_asset expands the
 * Brotli data into a buffer of the recorded size.
 */
#include "shell/asset_table.hpp"

#include "server/query_string.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace orvana::shell {

const PackedAsset* find_asset(const AssetTable& table, std::string_view key) {
  // The binary search needs entries sorted in string_view's byte-wise order. With duplicate keys
  // it returns the first.
  const auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                                   [](const PackedAsset& entry, std::string_view k) { return entry.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::string asset_key_for_path(std::string_view request_path) {
  // Only one slash is dropped: "/docs/" becomes "/docs", and "/" becomes empty and so maps to
  // "/index.html".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  // Malformed escapes stay as they are: the lookup then simply misses.
  std::string key = server::percent_decode(request_path);
  // Decoding runs after the slash is dropped, so an escaped trailing "%2F" is kept.
  if (key.empty()) return "/index.html";
  if (!key.starts_with('/')) key.insert(key.begin(), '/');
  return key;
}

const PackedAsset* resolve_asset(const AssetTable& table, std::string_view request_path) {
  const std::string key = asset_key_for_path(request_path);
  if (const PackedAsset* exact = find_asset(table, key)) return exact;
  // A path like "/about" finds "/about.html".
  if (const PackedAsset* page = find_asset(table, key + ".html")) return page;
  return find_asset(table, "/index.html");
}

std::string decompress_asset(const PackedAsset& asset) {
  // The buffer holds exactly the recorded size. Brotli fails when the output would be larger, and
  // the size check below catches output that is shorter.
  std::string out(asset.size, '\0');
  std::size_t decoded_size = out.size();
  const auto result = BrotliDecoderDecompress(asset.brotli.size(), reinterpret_cast<const uint8_t*>(asset.brotli.data()),
                                              &decoded_size, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size)
    throw std::runtime_error("packaged file " + std::string(asset.key) + " is damaged: it does not decompress to " +
                             std::to_string(asset.size) + " bytes");
  return out;
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".svg", "image/svg+xml"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".mp4", "video/mp4"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // The dot must lie in the last path segment: "/a.b/file" has no extension and gets
  // "application/octet-stream".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string extension(key.substr(dot));
  // Lower-cased before matching, so "/assets/App.JS" gives ".js" and then "text/javascript;
  // charset=utf-8".
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [suffix, type] : types)
    if (suffix == extension) return type;
  return "application/octet-stream";
}

}  // namespace orvana::shell

#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace orvana::shell {

// One file of the packaged interface: its key (path under the front-end build's
// output directory, with a leading "/"), its Brotli-compressed bytes and the
// size it decompresses to.
struct PackedAsset {
  std::string_view key;
  std::string_view brotli;
  std::size_t size;
};

// The packaged interface: entries sorted by key, generated at build time.
struct AssetTable {
  std::span<const PackedAsset> entries;
};

// Exact-key lookup; nullptr when absent.
const PackedAsset* find_asset(const AssetTable& table, std::string_view key);

// The key a request path names: one trailing "/" dropped, percent-decoded, and
// the empty path standing for "/index.html".
std::string asset_key_for_path(std::string_view request_path);

// The entry served for a request path: the key itself, else the key with
// ".html" appended, else "/index.html" (so client-side routes load the entry
// page). nullptr only when the table has no "/index.html" either.
const PackedAsset* resolve_asset(const AssetTable& table, std::string_view request_path);

// The file's original bytes. Throws std::runtime_error naming the key when the
// stored data does not decompress to the recorded size.
std::string decompress_asset(const PackedAsset& asset);

// MIME type from the key's extension; scripts are "text/javascript".
std::string_view content_type_for(std::string_view key);

}  // namespace orvana::shell

/*
 * Checks the packed UI asset table against the fixture folder it was built from. It covers
 * resolve_asset's request-path rules, find_asset's exact lookup, decompress_asset's output and
 * errors, and content_type_for. Expected bytes are read from ORVANA_FIXTURE_UI, so each served
 * entry is compared with its file on disk.
 */
#include "shell/asset_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvana::test_assets {
extern const shell::AssetTable fixture_ui;  // packed from fixtures/ui by the build step
}

namespace orvana::shell {
namespace {

std::string fixture_bytes(std::string_view key) {
  // Keys start with "/", which substr(1) drops. Joining an absolute path with std::filesystem's
  // operator/ would replace the fixture root, e.g. "/img/logo.png" must become
  // root/"img/logo.png".
  std::ifstream in(std::filesystem::path(ORVANA_FIXTURE_UI) / key.substr(1), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LookupCase {
  const char* request_path;
  const char* served_key;
  // Makes gtest name each case by its request path in test names and failure output.
  friend void PrintTo(const LookupCase& c, std::ostream* out) { *out << '"' << c.request_path << '"'; }
};

class AssetLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(AssetLookup, ServesTheEntryTheRulesName) {
  const PackedAsset* asset = resolve_asset(test_assets::fixture_ui, GetParam().request_path);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->key, GetParam().served_key);
  EXPECT_EQ(decompress_asset(*asset), fixture_bytes(asset->key)) << "byte for byte as built";
}

// "" and "/" give the entry page. A trailing slash or a missing ".html" reaches the html file, and
// percent escapes are decoded ("%20" gives a space). Matching is case sensitive. A malformed
// escape, a double slash, a folder without an entry of its own name, or a hashed name without its
// extension falls back to "/index.html". "/Video/index.html" is served only when asked for by full
// name.
INSTANTIATE_TEST_SUITE_P(
    Table, AssetLookup,
    testing::Values(LookupCase{"/", "/index.html"}, LookupCase{"", "/index.html"},
                    LookupCase{"/index.html", "/index.html"}, LookupCase{"/about", "/about.html"},
                    LookupCase{"/about/", "/about.html"}, LookupCase{"/about.html", "/about.html"},
                    LookupCase{"/about//", "/index.html"}, LookupCase{"/ABOUT", "/index.html"},
                    LookupCase{"/Video", "/index.html"}, LookupCase{"/Video/", "/index.html"},
                    LookupCase{"/Video/index.html", "/Video/index.html"},
                    LookupCase{"/docs/read%20me.txt", "/docs/read me.txt"},
                    LookupCase{"/docs/read me.txt", "/docs/read me.txt"},
                    LookupCase{"/%61bout", "/about.html"}, LookupCase{"/%zz", "/index.html"},
                    LookupCase{"/img/logo.png", "/img/logo.png"}, LookupCase{"/_headers", "/_headers"},
                    LookupCase{"/assets/app-3f9a.js", "/assets/app-3f9a.js"},
                    LookupCase{"/assets/app-3f9a", "/index.html"}, LookupCase{"/Resources", "/index.html"}));

TEST(AssetTable, HoldsEveryFileOfTheBuildOutputUnderItsKeySorted) {
  std::vector<std::string> on_disk;
  // Each key is "/" plus the generic relative path. The sorted list must equal the table's keys in
  // order, so the table holds every file exactly once, sorted.
  for (const auto& item : std::filesystem::recursive_directory_iterator(ORVANA_FIXTURE_UI))
    if (item.is_regular_file())
      on_disk.push_back("/" + item.path().lexically_relative(ORVANA_FIXTURE_UI).generic_string());
  std::sort(on_disk.begin(), on_disk.end());
  std::vector<std::string> keys;
  for (const auto& entry : test_assets::fixture_ui.entries) keys.emplace_back(entry.key);
  EXPECT_EQ(keys, on_disk);
  // Each key must find its own entry by address. Lookups are exact: a change of case or a missing
  // leading slash gives null.
  for (const auto& entry : test_assets::fixture_ui.entries) EXPECT_EQ(find_asset(test_assets::fixture_ui, entry.key), &entry);
  EXPECT_EQ(find_asset(test_assets::fixture_ui, "/img/LOGO.png"), nullptr);
  EXPECT_EQ(find_asset(test_assets::fixture_ui, "img/logo.png"), nullptr);
}

TEST(AssetTable, WithoutAnEntryPageNothingIsServed) {
  // With no "/index.html" in the table, an unmatched path has nothing to fall back to and resolves
  // to null.
  const PackedAsset only{"/a.js", "", 0};
  const AssetTable table{std::span<const PackedAsset>(&only, 1)};
  EXPECT_EQ(resolve_asset(table, "/missing"), nullptr);
}

TEST(AssetTable, DamagedDataFailsNamingTheFile) {
  // The data is not valid Brotli. Decompression must throw runtime_error, and its message must
  // contain the key.
  const PackedAsset damaged{"/assets/broken.js", "not brotli at all", 100};
  try {
    decompress_asset(damaged);
    FAIL() << "damaged data decompressed";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("/assets/broken.js"), std::string::npos) << error.what();
  }
}

TEST(ContentType, FollowsTheExtension) {
  // Extensions match case-insensitively (".PNG"). A dot in a folder name is not an extension
  // ("/v1.2/readme"). No extension gives application/octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},    {"/assets/index-unNIGbrL.js", "text/javascript; charset=utf-8"},
      {"/assets/index-D3St1kwS.css", "text/css; charset=utf-8"}, {"/img/logo.png", "image/png"},
      {"/img/LOGO.PNG", "image/png"},                 {"/icons/a.svg", "image/svg+xml"},
      {"/_headers", "application/octet-stream"},      {"/v1.2/readme", "application/octet-stream"},
      {"/fonts/x.woff2", "font/woff2"}};
  for (const auto& [key, type] : cases) EXPECT_EQ(content_type_for(key), type) << key;
}

}  // namespace
}  // namespace orvana::shell

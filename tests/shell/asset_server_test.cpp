/*
 * Checks how paths map to the asset table built into the program. serve_asset returns an asset's
 * MIME type and bytes, ignoring a query string, and answers with the index page for any path the
 * table lacks, so routes handled inside the page still load it. is_page_document accepts only the
 * root and /index.html, each with an optional query or fragment. serve_compressed_asset gives the
 * brotli bytes stored in the table itself, and the index page's bytes for an unknown path.
 */
#include "shell/assets/asset_server.h"

#include <gtest/gtest.h>

#include "shell/assets/asset_table.h"

namespace tz::testing {
namespace {

TEST(AssetServer, AnAddressOutsideTheTableAnswersTheIndexPage) {
  // Every comparison below is made against the index page, so without it the test cannot say
  // anything.
  ASSERT_TRUE(shell::has_index_page());
  shell::AssetResponse index = shell::serve_asset("/index.html");
  EXPECT_NE(index.mime_type.find("text/html"), std::string::npos);
  EXPECT_NE(index.body.find("<html"), std::string::npos);
  // The root, a route inside the page, a file not in the table and the index with a query or a
  // fragment all get the index page.
  for (const char* path : {"/", "/decks/42", "/no-such-file.js", "/index.html?from=start", "/index.html#/study"}) {
    shell::AssetResponse response = shell::serve_asset(path);
    EXPECT_EQ(response.mime_type, index.mime_type) << path;
    EXPECT_EQ(response.body, index.body) << path;
  }
}

TEST(AssetServer, OnlyThePagesOwnAddressesStartAPage) {
  for (const char* path : {"/", "/index.html", "/index.html?from=start", "/?x=1#/study"})
    EXPECT_TRUE(shell::is_page_document(path)) << path;
  // /index.htm and the empty path are not accepted, so the match is on the exact name, not on a
  // prefix.
  for (const char* path : {"/favicon.ico", "/decks/42", "/assets/index.js", "/index.htm", ""})
    EXPECT_FALSE(shell::is_page_document(path)) << path;
}

TEST(AssetServer, AFileInTheTableAnswersItsOwnBytes) {
  for (const auto& asset : shell::embedded_assets()) {
    // The index page is skipped because the check below tells an asset apart from the index by its
    // body.
    if (asset.path == "/index.html") continue;
    // The query is removed before the lookup, so "?v=1" still finds the file itself.
    shell::AssetResponse response = shell::serve_asset(std::string(asset.path) + "?v=1");
    EXPECT_EQ(response.mime_type, asset.mime_type) << asset.path;
    EXPECT_NE(response.body, shell::serve_asset("/index.html").body) << asset.path;
  }
}

TEST(AssetServer, TheCompressedFormIsTheEmbeddedBytesOfTheSameFile) {
  for (const auto& asset : shell::embedded_assets()) {
    // Both the bare path and the path with a query must lead to the same table entry.
    for (const std::string& path : {std::string(asset.path), std::string(asset.path) + "?v=1"}) {
      shell::CompressedAssetResponse compressed = shell::serve_compressed_asset(path);
      EXPECT_EQ(compressed.mime_type, asset.mime_type) << path;
      // The data pointer is compared, so the answer points at the embedded bytes rather than a
      // copy of them.
      EXPECT_EQ(compressed.brotli.data(), asset.brotli.data()) << path;
      EXPECT_EQ(compressed.brotli.size(), asset.brotli.size()) << path;
    }
  }
  shell::CompressedAssetResponse unknown = shell::serve_compressed_asset("/decks/42");
  // An unknown path falls back to the index page's compressed bytes, just as serve_asset falls
  // back to its plain ones.
  EXPECT_EQ(unknown.brotli.data(), shell::serve_compressed_asset("/index.html").brotli.data());
}

}  // namespace
}  // namespace tz::testing

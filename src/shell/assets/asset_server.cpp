/*
 * Serves the page files embedded in the program: a request path, cut at the first ? or #, is
 * looked up in the generated table by linear search, falling back to index.html, and the entry's
 * brotli bytes are either handed out as they are or decompressed into a string.
 */
#include "shell/assets/asset_server.h"

#include <brotli/decode.h>

#include <stdexcept>

#include "shell/assets/asset_table.h"

namespace tz::shell {
namespace {

const EmbeddedAsset* find_asset(std::string_view path) {
  for (const auto& asset : embedded_assets()) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

std::string decompress(std::string_view compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::string out;
  const auto* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  size_t available_in = compressed.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each round decodes into a 64 KiB stack buffer and appends what was filled; the loop stops on
  // success, on an error, or when the decoder asks for more input, which a complete embedded file
  // should never need.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buffer[1 << 16];
    uint8_t* next_out = buffer;
    size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) throw std::runtime_error("an embedded page file is damaged");
  return out;
}

}  // namespace

bool has_index_page() { return find_asset("/index.html") != nullptr; }

// Only the page's own addresses: an unknown path (a favicon the engine asks for by itself) also answers
// index.html, but starts no page.
bool is_page_document(std::string_view request_path) {
  // For "/index.html?x=1" the path is "/index.html"; with neither character, npos keeps the whole
  // path.
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  return path == "/" || path == "/index.html";
}

CompressedAssetResponse serve_compressed_asset(std::string_view request_path) {
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  const EmbeddedAsset* asset = find_asset(path);
  if (asset == nullptr) asset = find_asset("/index.html");
  if (asset == nullptr) throw std::runtime_error("the page is not embedded");
  return {asset->mime_type, asset->brotli};
}

AssetResponse serve_asset(std::string_view request_path) {
  CompressedAssetResponse asset = serve_compressed_asset(request_path);
  return {std::string(asset.mime_type), decompress(asset.brotli)};
}

}  // namespace tz::shell

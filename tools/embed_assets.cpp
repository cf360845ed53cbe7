// Build-time tool: compresses every file of the page's build with brotli and writes a C++ source
// holding the asset table. The bytes are pulled in with .incbin, so compiling stays fast.
#include <brotli/encode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged by newline translation.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string compress(const std::string& data) {
  // The buffer is the library's worst-case bound plus slack. On return, size holds the compressed
  // length, and the resize below keeps only those bytes.
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 1024, '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Exact, case-sensitive match on the last extension. Any other extension is served as
// octet-stream.
std::string mime_type(const fs::path& path) {
  std::string ext = path.extension().string();
  if (ext == ".html") return "text/html";
  if (ext == ".js" || ext == ".mjs") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".json") return "application/json";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".woff2") return "font/woff2";
  if (ext == ".woff") return "font/woff";
  if (ext == ".ttf") return "font/ttf";
  return "application/octet-stream";
}

// Backslash-escapes quotes and backslashes so the text can sit inside a C++ string literal,
// including the quoted .incbin path nested in the asm string.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tz_embed_assets <page folder> <output.cpp>\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path output = argv[2];
  const fs::path blob_dir = output.parent_path() / "asset-blobs";
  fs::create_directories(blob_dir);

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Sorting fixes the index of each file, and so its blob and symbol names, whatever order the
  // directory walk returns.
  std::sort(files.begin(), files.end());

  std::ostringstream src;
  src << "#include \"shell/assets/asset_table.h\"\n\n";
  std::ostringstream table;
  for (size_t i = 0; i < files.size(); ++i) {
    // The same index i names the blob, the symbol pair and the table row, which keeps the three
    // together.
    const fs::path blob = blob_dir / ("asset" + std::to_string(i) + ".br");
    std::ofstream(blob, std::ios::binary) << compress(read_file(files[i]));
    const std::string sym = "tz_asset_" + std::to_string(i);
    // The symbol marks the start of the included data and the _end symbol its end. The table takes
    // the length as their difference, and .previous switches back to the prior section.
    src << "asm(\".section .rodata\\n.global " << sym << "\\n.global " << sym << "_end\\n" << sym << ":\\n.incbin \\\""
        << escape(fs::absolute(blob).string()) << "\\\"\\n" << sym << "_end:\\n.previous\\n\");\n";
    src << "extern \"C\" const char " << sym << "[];\nextern \"C\" const char " << sym << "_end[];\n";
    // For example, <root>/js/app.js becomes "/js/app.js", always with forward slashes.
    const std::string request = "/" + fs::relative(files[i], root).generic_string();
    table << "    {\"" << escape(request) << "\", \"" << mime_type(files[i]) << "\", std::string_view(" << sym << ", "
          << sym << "_end - " << sym << ")},\n";
  }
  // The table is a function-local static, built once and returned as a span over its rows.
  src << "\nnamespace tz::shell {\n\nstd::span<const EmbeddedAsset> embedded_assets() {\n"
      << "  static const EmbeddedAsset table[] = {\n" << table.str() << "  };\n"
      << "  return table;\n}\n\n}  // namespace tz::shell\n";
  fs::create_directories(output.parent_path());
  std::ofstream(output) << src.str();
  std::cout << "embedded " << files.size() << " page files\n";
  return 0;
}

#include "shell/services/sql_rows_json.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/command_error.h"
#include "common/json.h"
#include "ipc/mebibytes.h"

namespace tz::shell {
namespace {

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A row object as the JSON tree builds it: each name once, at its first column, with its last column's value.
struct RowLayout {
  std::vector<std::string> keys;
  std::vector<int> columns;
};

RowLayout row_layout(const db::Statement& statement) {
  RowLayout layout;
  std::vector<std::string_view> names;
  for (int column = 0; column < statement.column_count(); ++column) {
    std::string_view name = statement.column_name(column);
    auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
      layout.columns[found - names.begin()] = column;
      continue;
    }
    names.push_back(name);
    layout.keys.push_back(dumped(Json(std::string(name))) + ":");
    layout.columns.push_back(column);
  }
  return layout;
}

// Printable ASCII needs only quotes and backslashes escaped; any other text goes through the JSON library.
bool append_plain_text(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return true;
}

// Bytes as the JSON array of numbers the tree would hold, written without building that tree.
void append_blob(std::string& out, std::string_view bytes) {
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    unsigned value = static_cast<unsigned char>(bytes[i]);
    if (value >= 100) out += static_cast<char>('0' + value / 100);
    if (value >= 10) out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
  }
  out += ']';
}

void append_value(std::string& out, const db::Statement& statement, int column) {
  switch (statement.column_type(column)) {
    case SQLITE_INTEGER:
      out += std::to_string(statement.integer_at(column));
      return;
    case SQLITE_NULL:
      out += "null";
      return;
    case SQLITE_TEXT: {
      std::string_view text = statement.text_at(column);
      if (!append_plain_text(out, text)) out += dumped(Json(std::string(text)));
      return;
    }
    case SQLITE_BLOB:
      return append_blob(out, statement.blob_at(column));
    default:
      out += dumped(Json(statement.real_at(column)));
      return;
  }
}

[[noreturn]] void refuse_answer(std::size_t limit) {
  throw CommandError(
      "Die Zeilen dieser Abfrage wären größer als " + mebibytes_text(limit) +
      ", das Höchste, was eine Antwort tragen darf; bitte weniger Zeilen oder Spalten auf einmal abfragen");
}

}  // namespace

std::string select_rows_json(db::Statement& statement, std::size_t limit) {
  const RowLayout layout = row_layout(statement);
  std::string out = "[";
  for (bool first_row = true; statement.step(); first_row = false) {
    if (!first_row) out += ',';
    out += '{';
    for (std::size_t key = 0; key < layout.keys.size(); ++key) {
      if (key > 0) out += ',';
      out += layout.keys[key];
      // Checked before a value is written, so the text never grows far past the limit.
      if (out.size() + statement.size_at(layout.columns[key]) > limit) refuse_answer(limit);
      append_value(out, statement, layout.columns[key]);
      if (out.size() > limit) refuse_answer(limit);
    }
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace tz::shell

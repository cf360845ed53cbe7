#include "shell/services/sql_policy.h"

#include <cctype>
#include <string>
#include <string_view>

#include "database/value_length_limit.h"

namespace tz::shell {
namespace {

// Functions of the system SQLite that hand out or take native pointers, load code, or poke at
// internal structures. The page needs none of them.
constexpr std::string_view kRefusedFunctions[] = {"fts3_tokenizer", "load_extension", "rtreenode", "rtreedepth",
                                                  "rtreecheck",     "fts5",           "sqlite_log"};

// Pragmas the page may run; the ones that change a setting are allowed only as reads, except the
// foreign-key switch the page turns on itself.
constexpr std::string_view kQueryPragmas[] = {"integrity_check", "quick_check",      "table_info",
                                              "table_xinfo",     "index_list",       "index_info",
                                              "index_xinfo",     "foreign_key_list", "foreign_key_check"};
constexpr std::string_view kReadOnlyPragmas[] = {"journal_mode", "user_version", "synchronous",    "busy_timeout",
                                                 "page_size",    "page_count",   "freelist_count", "data_version"};

constexpr std::string_view kSwitchPragmas[] = {"foreign_keys"};

// Views of raw database pages; writing through them bypasses every constraint.
constexpr std::string_view kRefusedTables[] = {"sqlite_dbpage"};

template <std::size_t N>
bool listed(const std::string_view (&list)[N], const char* name) {
  if (name == nullptr) return false;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view entry : list) {
    if (entry == lower) return true;
  }
  return false;
}

bool pragma_allowed(const char* name, const char* value, bool read_only) {
  if (listed(kQueryPragmas, name)) return true;
  // A switch takes effect while the statement is prepared, before a reader could refuse it as a change.
  if (listed(kSwitchPragmas, name)) return !read_only || value == nullptr;
  return value == nullptr && listed(kReadOnlyPragmas, name);
}

// Everything the schema does not need that could reach other files, native memory or code.
int authorize(bool read_only, int action, const char* first, const char* second) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      return listed(kRefusedFunctions, second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
      return pragma_allowed(first, second, read_only) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return listed(kRefusedTables, first) ? SQLITE_DENY : SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

int authorize_main(void*, int action, const char* first, const char* second, const char*, const char*) {
  return authorize(false, action, first, second);
}

int authorize_reader(void*, int action, const char* first, const char* second, const char*, const char*) {
  return authorize(true, action, first, second);
}

}  // namespace

void configure_page_connection(db::Connection& connection, bool read_only) {
  sqlite3* db = connection.handle();
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(tz::db::kMaxValueLength));
  connection.apply_standard_settings();
  sqlite3_set_authorizer(db, read_only ? authorize_reader : authorize_main, nullptr);
}

}  // namespace tz::shell

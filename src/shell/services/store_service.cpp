/*
 * Serves the page's key-value store requests, each store being a JSON object in a file under the
 * app's data folder. call hands every request to the executor, where run reads the path, takes the
 * one mutex, opens the store through store_for and performs the operation. store_file checks a
 * path as written, then resolve checks it again through the folder scope. read_store and save
 * reach files only through resolve. Stores stay in memory once opened and reach disk through save,
 * either when asked or after each change while auto_save is on.
 */
#include "shell/services/store_service.h"

#include <system_error>

#include "common/atomic_replace.h"
#include "common/lies_inside.h"
#include "common/read_file.h"
#include "common/repeated_key_json.h"
#include "ipc/argument_reader.h"
#include "ipc/ipc_request.h"
#include "ipc/mebibytes.h"

namespace tz::shell {

namespace {

// A store holds a few settings; these bounds keep a page from filling the host's memory with stores.
constexpr std::size_t kMaxStores = 32;
// Caps both the bytes read from a store file and the indented text saved for one.
constexpr std::size_t kMaxStoreBytes = 8 * kMiB;

[[noreturn]] void refuse_store(const std::string& path, std::string_view why) {
  throw CommandError(std::string(kRefused) + "der Speicher " + path + " " + std::string(why));
}

}  // namespace

StoreService::StoreService(Executor& executor, std::filesystem::path data_folder)
    : executor_(executor), data_folder_(data_folder), folder_scope_({std::move(data_folder)}, {}) {}

void StoreService::call(std::string_view operation, IpcRequest& request) {
  // The operation is copied into the lambda because the string_view may not outlive this call
  // while the task runs later on the executor.
  answer_on(executor_, std::move(request),
            [this, operation = std::string(operation)](IpcRequest& owned) { return run(operation, owned.args); });
}

std::string StoreService::store_file(const std::string& path) const {
  refuse_nul(path);
  std::filesystem::path file = path;
  // Relative paths are taken under the data folder; absolute ones must still point inside it.
  if (file.is_relative()) file = data_folder_ / file;
  const std::filesystem::path normal = file.lexically_normal();
  // Judged as written first, so a name that climbs out is refused before anything is looked up.
  if (!lies_inside(normal, data_folder_.lexically_normal()))
    refuse_store(path, "liegt außerhalb des Datenordners der App");
  // Refuses the folder itself and paths ending in a slash or dot, such as "sub/" or "sub/.", which
  // have no file name after normalising.
  if (!normal.has_filename() || normal == data_folder_.lexically_normal())
    refuse_store(path, "nennt keine Datei im Datenordner der App");
  // A data root may lie inside the data folder, and a journal's text is a JSON object too.
  if (names_restore_journal(normal))
    refuse_store(path, "ist ein Wiederherstellungsprotokoll, das nur die App schreibt");
  return file.string();
}

ScopedEntry StoreService::resolve(const std::string& path, Reach reach) const {
  const std::string file = store_file(path);
  try {
    return folder_scope_.resolve(file, reach);
  } catch (const CommandError& error) {
    // Errors whose text starts with "failed" pass through unchanged; any other refusal by the
    // scope is reported as lying outside the data folder.
    if (std::string_view(error.what()).starts_with("failed")) throw;
    refuse_store(path, "liegt außerhalb des Datenordners der App");
  }
}

StoreService::Store StoreService::read_store(const std::string& path) const {
  ScopedEntry entry = resolve(path, Reach::look);
  Store store;
  store.path = path;
  // A missing file is an empty store, not an error; the first save creates it.
  if (!entry.exists()) return store;
  std::string text;
  if (auto error = read_regular_file(entry.target, text, kMaxStoreBytes))
    throw CommandError("Die Store-Datei " + entry.shown.string() + " kann nicht gelesen werden", error);
  // Read with the limits of a request's arguments: a file nested a hundred thousand levels deep is
  // refused, not followed down the stack.
  try {
    store.values = parse_ipc_arguments(text);
  } catch (const DecodeError& decode) {
    throw CommandError("Die Store-Datei " + entry.shown.string() + " ist kein JSON-Objekt", decode);
  }
  // Every value of a store is read back whole, so a key given twice anywhere in it is refused.
  if (auto repeated = repeated_key_within(store.values))
    throw CommandError("the store file " + entry.shown.string() + " is not a JSON object",
                       repeated_key_detail(*repeated));
  return store;
}

StoreService::Store& StoreService::store_for(const std::string& path) {
  auto it = stores_.find(path);
  if (it != stores_.end()) return it->second;
  if (stores_.size() >= kMaxStores)
    throw CommandError("Es können höchstens " + std::to_string(kMaxStores) + " Stores zugleich geöffnet sein");
  // The store is read before anything is inserted, so a file that fails to read leaves no entry
  // and the next call tries again. Opened stores are never dropped, so the limit counts every
  // distinct path opened since the service began.
  return stores_.emplace(path, read_store(path)).first->second;
}

void StoreService::save(const Store& store) const {
  // The text is indented by two spaces. The limit applies to this text, which is larger than the
  // compact form that set checks.
  std::string text = store.values.dump(2);
  if (text.size() > kMaxStoreBytes)
    throw CommandError("Der Store " + store.path + " wäre größer als " + mebibytes_text(kMaxStoreBytes));
  // The store's folder is made below the data folder, as the store's own place.
  std::filesystem::path parent = std::filesystem::path(store_file(store.path)).parent_path();
  try {
    folder_scope_.create_folders(parent.string(), true);
  } catch (const CommandError&) {
    // If the folders cannot be made, resolving the store for writing throws the store's own
    // refusal when it refuses; if it does not, the original error is rethrown.
    resolve(store.path, Reach::write);  // refuses with the store's own text
    throw;
  }
  ScopedEntry entry = resolve(store.path, Reach::write);
  if (std::error_code error = replace_file_at(entry.folder, entry.name, text))
    throw CommandError("Der Store " + entry.shown.string() + " kann nicht geschrieben werden", error);
}

Json StoreService::run(std::string_view operation, const Json& args) {
  std::string name = "plugin:store|" + std::string(operation);
  ArgumentReader reader(name, args);
  std::string path = reader.string("path");
  StoreOperation named = find_operation(kStoreOperations, "store", operation);
  // The store is opened, or read from disk on first use, under the lock, so two requests for a new
  // path read the file only once.
  std::lock_guard lock(mutex_);
  Store& store = store_for(path);
  // Saves only while auto_save is on; a change answers with null.
  auto changed = [&]() -> Json {
    if (store.auto_save) save(store);
    return nullptr;
  };
  switch (named) {
    case StoreOperation::load:
    case StoreOperation::get_store:
      // autoSave is taken only when it is a boolean; a missing or differently typed value leaves
      // the store's setting as it was.
      if (args.contains("autoSave") && args["autoSave"].is_boolean()) store.auto_save = args["autoSave"].get<bool>();
      return nullptr;
    case StoreOperation::get: {
      auto it = store.values.find(reader.string("key"));
      return it == store.values.end() ? Json(nullptr) : *it;
    }
    case StoreOperation::has:
      return store.values.contains(reader.string("key"));
    case StoreOperation::set: {
      std::string key = reader.string("key");
      const Json* given = reader.whole("value");
      Json value = given != nullptr ? *given : Json(nullptr);
      // A cheap check on the one value, made before the whole store is copied.
      if (key.size() + value.dump().size() > kMaxStoreBytes)
        throw CommandError("Ein Store-Wert darf höchstens " + mebibytes_text(kMaxStoreBytes) + " umfassen");
      // The old object is kept so that a set pushing the store past the limit can be undone: a 5
      // MiB store given a 4 MiB value stays at 5 MiB, and the call fails.
      Json before = store.values;
      store.values[key] = std::move(value);
      if (store.values.dump().size() > kMaxStoreBytes) {
        store.values = std::move(before);
        throw CommandError("Der Store " + path + " wäre größer als " + mebibytes_text(kMaxStoreBytes));
      }
      return changed();
    }
    case StoreOperation::erase: {
      bool existed = store.values.erase(reader.string("key")) > 0;
      // The result of changed is dropped, so the answer says whether the key existed.
      changed();
      return existed;
    }
    case StoreOperation::clear:
    case StoreOperation::reset:
      store.values = Json::object();
      return changed();
    case StoreOperation::keys:
    case StoreOperation::values:
    case StoreOperation::entries: {
      Json out = Json::array();
      for (const auto& [key, value] : store.values.items()) {
        if (named == StoreOperation::keys)
          out.push_back(key);
        else if (named == StoreOperation::values)
          out.push_back(value);
        else
          out.push_back(Json::array({key, value}));
      }
      return out;
    }
    case StoreOperation::length:
      return store.values.size();
    case StoreOperation::reload:
      // Drops unsaved changes and rereads the file; if the read throws, the values in memory stay
      // as they were.
      store.values = read_store(path).values;
      return nullptr;
    case StoreOperation::save:
      save(store);
      return nullptr;
  }
  // Reached only when named holds a value that no case handles.
  operation_not_supported("store", operation);
}

}  // namespace tz::shell

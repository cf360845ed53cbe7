#include "shell/services/store_service.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "ipc/argument_reader.h"
#include "shell/services/atomic_file.h"
#include "shell/services/fs_scope.h"

namespace tz::shell {

StoreService::StoreService(Executor& executor, std::filesystem::path data_folder)
    : executor_(executor), data_folder_(std::move(data_folder)) {}

void StoreService::call(std::string_view operation, IpcRequest& request) {
  answer_on(executor_, std::move(request),
            [this, operation = std::string(operation)](IpcRequest& owned) { return run(operation, owned.args); });
}

std::filesystem::path StoreService::store_file(const std::string& path) const {
  refuse_nul(path);
  std::filesystem::path file = path;
  if (file.is_relative()) file = data_folder_ / file;
  file = file.lexically_normal();
  const std::filesystem::path folder = data_folder_.lexically_normal();
  auto refuse = [&] { throw CommandError("forbidden path: the store " + path + " lies outside the app data folder"); };
  if (!is_within(file, folder) || !file.has_filename() || file == folder) refuse();
  std::filesystem::path target;
  try {
    // A link inside the folder must not carry the store's writes, or its reads, outside.
    target = resolve_write_target(file);
    if (!is_within(target, resolve_real_path(folder))) refuse();
  } catch (const std::system_error&) {
    refuse();
  }
  // A data root may lie inside the data folder, and a journal's text is a JSON object too.
  if (names_restore_journal(file) || names_restore_journal(target)) {
    throw CommandError("forbidden path: the store " + path + " is a restore journal, which only the host writes");
  }
  return file;
}

StoreService::Store StoreService::read_store(const std::string& path) const {
  std::filesystem::path file = store_file(path);
  Store store;
  store.file = file;
  std::ifstream in(file, std::ios::binary);
  if (!in) return store;
  std::stringstream text;
  text << in.rdbuf();
  Json values = Json::parse(text.str(), nullptr, false);
  if (values.is_discarded() || !values.is_object()) {
    throw CommandError("the store file " + file.string() + " is not a JSON object");
  }
  store.values = std::move(values);
  return store;
}

StoreService::Store& StoreService::store_for(const std::string& path) {
  auto it = stores_.find(path);
  if (it != stores_.end()) return it->second;
  return stores_.emplace(path, read_store(path)).first->second;
}

void StoreService::save(const Store& store) const { write_file_atomically(store.file, store.values.dump(2)); }

Json StoreService::run(std::string_view operation, const Json& args) {
  std::string name = "plugin:store|" + std::string(operation);
  ArgumentReader reader(name, args);
  std::string path = reader.string("path");
  StoreOperation named = find_operation(kStoreOperations, "store", operation);
  std::lock_guard lock(mutex_);
  Store& store = store_for(path);
  auto changed = [&]() -> Json {
    if (store.auto_save) save(store);
    return nullptr;
  };
  switch (named) {
    case StoreOperation::load:
    case StoreOperation::get_store:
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
      store.values[key] = args.contains("value") ? args["value"] : Json(nullptr);
      return changed();
    }
    case StoreOperation::erase: {
      bool existed = store.values.erase(reader.string("key")) > 0;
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
      store.values = read_store(path).values;
      return nullptr;
    case StoreOperation::save:
      save(store);
      return nullptr;
  }
  operation_not_supported("store", operation);
}

}  // namespace tz::shell

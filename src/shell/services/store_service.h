/*
 * Declares the store service's operations and its state. kStoreOperations maps each name on the
 * wire to a StoreOperation, with "delete" naming erase, and run switches on that enum.
 * StoreService keeps one Store per path the page names, opened on first use and held in stores_
 * under mutex_. It reads and writes the files through folder_scope_, which confines them to
 * data_folder_.
 */
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "shell/services/fs_scope.h"
#include "shell/services/service.h"

namespace tz::shell {

enum class StoreOperation {
  load,
  get_store,
  get,
  set,
  has,
  erase,
  clear,
  reset,
  keys,
  values,
  entries,
  length,
  reload,
  save
};

inline constexpr auto kStoreOperations = std::to_array<NamedOperation<StoreOperation>>({
    {"load", StoreOperation::load},
    {"get_store", StoreOperation::get_store},
    {"get", StoreOperation::get},
    {"set", StoreOperation::set},
    {"has", StoreOperation::has},
    {"delete", StoreOperation::erase},
    {"clear", StoreOperation::clear},
    {"reset", StoreOperation::reset},
    {"keys", StoreOperation::keys},
    {"values", StoreOperation::values},
    {"entries", StoreOperation::entries},
    {"length", StoreOperation::length},
    {"reload", StoreOperation::reload},
    {"save", StoreOperation::save},
});

// Key-value stores, one JSON file each, confined to the application data folder.
class StoreService : public Service {
 public:
  StoreService(Executor& executor, std::filesystem::path data_folder);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  struct Store {
    std::string path;
    // Starts as an empty object, which is also what a store holds when its file does not exist
    // yet.
    Json values = Json::object();
    // Set by load or get_store; while true, each change is written to disk at once, and otherwise
    // only save writes.
    bool auto_save = false;
  };

  Json run(std::string_view operation, const Json& args);
  Store& store_for(const std::string& path);
  Store read_store(const std::string& path) const;
  // The store's file inside the data folder; any other place is refused.
  std::string store_file(const std::string& path) const;
  ScopedEntry resolve(const std::string& path, Reach reach) const;
  void save(const Store& store) const;

  Executor& executor_;
  std::filesystem::path data_folder_;
  FsScope folder_scope_;
  std::mutex mutex_;
  // Keyed by the path exactly as the page gave it, so two spellings of one file are two separate
  // stores.
  std::map<std::string, Store> stores_;
};

}  // namespace tz::shell

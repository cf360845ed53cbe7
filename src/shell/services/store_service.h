#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "shell/services/service.h"

namespace tz::shell {

// Key-value stores, one JSON file each, confined to the application data folder.
class StoreService : public Service {
 public:
  StoreService(Executor& executor, std::filesystem::path data_folder);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  struct Store {
    std::filesystem::path file;
    Json values = Json::object();
    bool auto_save = false;
  };

  Json run(std::string_view operation, const Json& args);
  Store& store_for(const std::string& path);
  Store read_store(const std::string& path) const;
  // The store's file inside the data folder; any other place is refused.
  std::filesystem::path store_file(const std::string& path) const;
  void save(const Store& store) const;

  Executor& executor_;
  std::filesystem::path data_folder_;
  std::mutex mutex_;
  std::map<std::string, Store> stores_;
};

}  // namespace tz::shell

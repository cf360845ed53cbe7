#include "shell/services/fs_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "lib/argument_reader.h"

namespace tz::shell {

namespace fs = std::filesystem;

namespace {

std::string read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("failed to open file at path: " + path.string() + " with error: " + std::strerror(errno));
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_whole_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw CommandError("failed to open file at path: " + path.string() + " with error: " + std::strerror(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw CommandError("failed to write file at path: " + path.string());
}

std::string error_text(const std::error_code& error) { return error.message(); }

}  // namespace

FsService::FsService(Executor& executor, const AppFolders& folders, FsScope& scope)
    : executor_(executor), folders_(folders), scope_(scope) {}

void FsService::call(std::string_view operation, IpcRequest& request) {
  answer_on(executor_, std::move(request), [this, operation = std::string(operation)](IpcRequest& owned) {
    return run(operation, owned);
  });
}

fs::path FsService::checked_path(const std::string& command, const Json& args) const {
  ArgumentReader reader(command, args);
  fs::path path = reader.string("path");
  if (auto base = reader.optional_string("baseDir")) {
    auto folder = *base == "home" ? std::nullopt : folders_.resolve(*base);
    if (!folder) throw CommandError("unknown base directory " + *base);
    if (path.is_relative()) path = fs::path(*folder) / path;
  }
  if (!path.is_absolute()) throw CommandError("path must be absolute or come with a base directory: " + path.string());
  path = path.lexically_normal();
  if (!scope_.allows(path)) throw CommandError("forbidden path: " + path.string() + " is outside the allowed scope");
  return path;
}

Json FsService::run(std::string_view operation, IpcRequest& request) {
  const std::string command = "plugin:fs|" + std::string(operation);
  const Json& args = request.args;
  std::error_code error;
  if (operation == "exists") {
    fs::path path = checked_path(command, args);
    return fs::exists(path, error);
  }
  if (operation == "mkdir") {
    fs::path path = checked_path(command, args);
    bool recursive = args.contains("recursive") && args["recursive"].is_boolean() && args["recursive"].get<bool>();
    bool ok = recursive ? (fs::create_directories(path, error), !error) : fs::create_directory(path, error);
    if (!ok || error) {
      throw CommandError("failed to create directory at path: " + path.string() + " with error: " +
                         (error ? error_text(error) : std::string("File exists")));
    }
    return nullptr;
  }
  if (operation == "read_file") {
    request.responder.resolve_bytes(read_whole_file(checked_path(command, args)));
    return nullptr;
  }
  if (operation == "read_text_file") return read_whole_file(checked_path(command, args));
  if (operation == "write_file") {
    write_whole_file(checked_path(command, args), request.body);
    return nullptr;
  }
  if (operation == "write_text_file") {
    fs::path path = checked_path(command, args);
    write_whole_file(path, ArgumentReader(command, args).string("contents"));
    return nullptr;
  }
  if (operation == "remove") {
    fs::path path = checked_path(command, args);
    bool recursive = args.contains("recursive") && args["recursive"].is_boolean() && args["recursive"].get<bool>();
    bool removed = recursive ? fs::remove_all(path, error) > 0 : fs::remove(path, error);
    if (error || !removed) {
      throw CommandError("failed to remove path: " + path.string() + " with error: " +
                         (error ? error_text(error) : std::string("No such file or directory")));
    }
    return nullptr;
  }
  operation_not_supported("fs", operation);
}

}  // namespace tz::shell

#include "shell/services/fs_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/file_descriptor.h"
#include "ipc/argument_reader.h"

namespace tz::shell {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail_at(const char* what, const fs::path& path, int error) {
  throw CommandError(std::string("failed to ") + what + " file at path: " + path.string() +
                     " with error: " + std::strerror(error));
}

// Read through the system, not a stream: a folder opens fine and only its read fails, and that
// failure must reach the page rather than an empty answer.
std::string read_whole_file(const fs::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) fail_at("open", path, errno);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_at("read", path, errno);
    if (n == 0) return bytes;
    // Stopped early: a larger answer would be refused anyway, after the whole file had been held.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxAnswerBytes) {
      throw CommandError("failed to read file at path: " + path.string() + " with error: it is larger than " +
                         mebibytes_text(kMaxAnswerBytes) + ", the most one answer may carry");
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// `path` is already the resolved write target, so a link found there now is refused, not followed.
void write_whole_file(const fs::path& path, std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!file.valid()) fail_at("open", path, errno);
  if (auto error = write_all(file.get(), bytes)) fail_at("write", path, error.value());
  if (auto error = file.close()) fail_at("write", path, error.value());
}

std::string error_text(const std::error_code& error) { return error.message(); }

}  // namespace

FsService::FsService(Executor& executor, const AppFolders& folders, FsScope& scope)
    : executor_(executor), folders_(folders), scope_(scope) {}

void FsService::call(std::string_view operation, IpcRequest& request) {
  answer_on(executor_, std::move(request),
            [this, operation = std::string(operation)](IpcRequest& owned) { return run(operation, owned); });
}

fs::path FsService::checked_path(const std::string& command, const Json& args, Access access) const {
  ArgumentReader reader(command, args);
  std::string text = reader.string("path");
  refuse_nul(text);
  fs::path path = text;
  if (auto base = reader.optional_string("baseDir")) {
    auto folder = *base == "home" ? std::nullopt : folders_.resolve(*base);
    if (!folder) throw CommandError("unknown base directory " + *base);
    if (path.is_relative()) path = fs::path(*folder) / path;
  }
  if (!path.is_absolute()) throw CommandError("path must be absolute or come with a base directory: " + path.string());
  path = path.lexically_normal();
  if (access == Access::write) {
    try {
      path = resolve_write_target(path);
    } catch (const std::system_error& error) {
      throw CommandError(in_context("forbidden path", path.string()), error.code());
    }
  }
  if (!scope_.allows(path)) throw CommandError("forbidden path: " + path.string() + " is outside the allowed scope");
  auto refusal = access == Access::write    ? scope_.write_refusal(path)
                 : access == Access::remove ? scope_.removal_refusal(path)
                                            : std::nullopt;
  if (refusal) throw CommandError("forbidden path: " + path.string() + " " + *refusal);
  return path;
}

Json FsService::run(std::string_view operation, IpcRequest& request) {
  const std::string command = "plugin:fs|" + std::string(operation);
  const Json& args = request.args;
  std::error_code error;
  switch (find_operation(kFsOperations, "fs", operation)) {
    case FsOperation::exists: {
      fs::path path = checked_path(command, args);
      return fs::exists(path, error);
    }
    case FsOperation::mkdir: {
      fs::path path = checked_path(command, args, Access::write);
      bool recursive = args.contains("recursive") && args["recursive"].is_boolean() && args["recursive"].get<bool>();
      bool ok = recursive ? (fs::create_directories(path, error), !error) : fs::create_directory(path, error);
      if (!ok || error) {
        throw CommandError("failed to create directory at path: " + path.string() +
                           " with error: " + (error ? error_text(error) : std::string("File exists")));
      }
      return nullptr;
    }
    case FsOperation::read_file:
      request.responder.resolve_bytes(read_whole_file(checked_path(command, args)));
      return nullptr;
    case FsOperation::read_text_file:
      return read_whole_file(checked_path(command, args));
    case FsOperation::write_file:
      write_whole_file(checked_path(command, args, Access::write), request.body);
      return nullptr;
    case FsOperation::write_text_file: {
      fs::path path = checked_path(command, args, Access::write);
      write_whole_file(path, ArgumentReader(command, args).string("contents"));
      return nullptr;
    }
    case FsOperation::remove: {
      fs::path path = checked_path(command, args, Access::remove);
      bool recursive = args.contains("recursive") && args["recursive"].is_boolean() && args["recursive"].get<bool>();
      bool removed = recursive ? fs::remove_all(path, error) > 0 : fs::remove(path, error);
      if (error || !removed) {
        throw CommandError("failed to remove path: " + path.string() +
                           " with error: " + (error ? error_text(error) : std::string("No such file or directory")));
      }
      return nullptr;
    }
  }
  operation_not_supported("fs", operation);
}

}  // namespace tz::shell

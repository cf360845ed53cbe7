#include "shell/services/fs_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/atomic_replace.h"
#include "common/open_beneath.h"
#include "ipc/argument_reader.h"

namespace tz::shell {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail_at(const char* what, const fs::path& path, const std::error_code& error) {
  throw CommandError(std::string("failed to ") + what + " file at path: " + path.string() +
                     " with error: " + error.message());
}

// Read through the system, not a stream: a folder opens fine and only its read fails, and that
// failure must reach the page rather than an empty answer. Opened without blocking, so a FIFO put
// in a file's place after the check holds no worker.
std::string read_whole_file(const ScopedEntry& entry) {
  if (!entry.exists()) fail_at("open", entry.shown, std::make_error_code(std::errc::no_such_file_or_directory));
  std::error_code error;
  FileDescriptor file = reopen(entry.target, O_RDONLY | O_NONBLOCK, error);
  if (error) fail_at("open", entry.shown, error);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_at("read", entry.shown, last_system_error());
    if (n == 0) return bytes;
    // Stopped early: a larger answer would be refused anyway, after the whole file had been held.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxAnswerBytes) {
      throw CommandError("failed to read file at path: " + entry.shown.string() + " with error: it is larger than " +
                         mebibytes_text(kMaxAnswerBytes) + ", the most one answer may carry");
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// Replaced, never written in place: a hard link to a file outside keeps its bytes, and a failed
// write leaves the old file whole.
void write_whole_file(const FsScope& scope, const ScopedEntry& entry, std::string_view bytes) {
  struct stat info {};
  mode_t mode = 0644;
  if (::fstatat(entry.folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(info.st_mode)) fail_at("open", entry.shown, std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(info.st_mode)) throw CommandError(std::string(kRefused) + entry.shown.string() + " ist keine Datei");
    mode = info.st_mode & 0777;
  }
  ReplaceStep step = ReplaceStep::create;
  if (std::error_code error = replace_file_at(entry.folder, entry.name, bytes, {.mode = mode, .durable = true}, &step))
    fail_at(step == ReplaceStep::write ? "write" : "open", entry.shown, error);
  scope.note_made(entry.folder, entry.name);
}

bool flag(const std::string& command, const Json& args, const char* key) {
  const Json* value = ArgumentReader(command, args).whole(key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

}  // namespace

FsService::FsService(Executor& executor, const AppFolders& folders, FsScope& scope, OwnFileCheck own_files)
    : executor_(executor), folders_(folders), scope_(scope), own_files_(std::move(own_files)) {}

void FsService::call(std::string_view operation, IpcRequest& request) {
  answer_on(executor_, std::move(request),
            [this, operation = std::string(operation)](IpcRequest& owned) { return run(operation, owned); });
}

std::string FsService::checked_path(const std::string& command, const Json& args) const {
  ArgumentReader reader(command, args);
  std::string text = reader.string("path");
  refuse_nul(text);
  fs::path path = text;
  if (auto base = reader.optional_string("baseDir")) {
    auto folder = *base == "home" ? std::nullopt : folders_.resolve(*base);
    if (!folder) throw CommandError("Unbekannter Basisordner " + *base);
    if (path.is_relative()) path = fs::path(*folder) / path;
  }
  if (!path.is_absolute())
    throw CommandError("Der Pfad muss absolut sein oder einen Basisordner angeben: " + path.string());
  return path.string();
}

// The page writes images into the image folders, but a file the user picked (a CSV export's target) is
// never one of them, and no write replaces the database or what belongs beside it.
ScopedEntry FsService::refuse_own_file(ScopedEntry entry) const {
  if (own_files_ && entry.folder.valid() && own_files_(entry.folder, entry.name, entry.picked))
    throw CommandError(std::string(kRefused) + entry.shown.string() + " " + std::string(kOwnFileRefusal));
  return entry;
}

Json FsService::run(std::string_view operation, IpcRequest& request) {
  const std::string command = "plugin:fs|" + std::string(operation);
  const Json& args = request.args;
  switch (find_operation(kFsOperations, "fs", operation)) {
    case FsOperation::exists:
      return scope_.resolve(checked_path(command, args), Reach::look).exists();
    case FsOperation::mkdir:
      scope_.create_folders(checked_path(command, args), flag(command, args, "recursive"));
      return nullptr;
    case FsOperation::read_file:
      request.responder.resolve_bytes(read_whole_file(scope_.resolve(checked_path(command, args), Reach::look)));
      return nullptr;
    case FsOperation::read_text_file:
      return read_whole_file(scope_.resolve(checked_path(command, args), Reach::look));
    case FsOperation::write_file:
      write_whole_file(scope_, refuse_own_file(scope_.resolve(checked_path(command, args), Reach::write)),
                       request.body);
      return nullptr;
    case FsOperation::write_text_file: {
      ScopedEntry entry = refuse_own_file(scope_.resolve(checked_path(command, args), Reach::write));
      write_whole_file(scope_, entry, ArgumentReader(command, args).string("contents"));
      return nullptr;
    }
    case FsOperation::remove:
      scope_.remove(scope_.resolve(checked_path(command, args), Reach::remove), flag(command, args, "recursive"));
      return nullptr;
  }
  operation_not_supported("fs", operation);
}

}  // namespace tz::shell

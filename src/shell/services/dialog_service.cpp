/*
 * Runs the dialog and opener services on the executor through answer_on, on top of the native
 * backends. Dialog answers widen the file-system scope: picked folders become roots, and picked
 * files become reachable single entries. The opener resolves the path through the same scope and
 * reveals the place the kernel found.
 */
#include "shell/services/dialog_service.h"

#include <filesystem>

#include "ipc/argument_reader.h"

namespace tz::shell {
namespace {

// Filters are read leniently: a filter that is not an object is dropped, a non-string extension is
// left out, and a missing name is taken as empty.
std::vector<FileFilter> read_filters(const Json& args) {
  std::vector<FileFilter> filters;
  if (!args.contains("filters") || !args["filters"].is_array()) return filters;
  for (const auto& filter : args["filters"]) {
    if (!filter.is_object()) continue;
    FileFilter entry{filter.value("name", std::string()), {}};
    if (filter.contains("extensions") && filter["extensions"].is_array()) {
      for (const auto& extension : filter["extensions"]) {
        if (extension.is_string()) entry.extensions.push_back(extension.get<std::string>());
      }
    }
    filters.push_back(std::move(entry));
  }
  return filters;
}

// Only a JSON true sets the flag; the string "true" or the number 1 does not.
bool flag(const Json& args, const char* key) {
  return args.contains(key) && args[key].is_boolean() && args[key].get<bool>();
}

std::string text(const Json& args, const char* key) {
  return args.contains(key) && args[key].is_string() ? args[key].get<std::string>() : std::string();
}

// Unlike text, this keeps an absent key absent, so an empty defaultPath is still passed on.
std::optional<std::string> optional_text(const Json& args, const char* key) {
  if (!args.contains(key) || !args[key].is_string()) return std::nullopt;
  return args[key].get<std::string>();
}

}  // namespace

DialogService::DialogService(Executor& executor, DialogBackend& backend, FsScope& scope)
    : executor_(executor), backend_(backend), scope_(scope) {}

void DialogService::call(std::string_view operation, IpcRequest& request) {
  DialogOperation named = find_operation(kDialogOperations, "dialog", operation);
  answer_on(executor_, std::move(request), [this, named](IpcRequest& owned) {
    // The options are read leniently, but a key given twice in one of them is refused, not guessed at.
    ArgumentReader reader(owned.name, owned.args);
    // The values whole() returns are not used; the options are read from owned.args below.
    for (const char* key :
         {"title", "directory", "multiple", "recursive", "defaultPath", "filters", "message", "kind", "buttons"})
      reader.whole(key);
    switch (named) {
      case DialogOperation::open:
        return open(owned.args);
      case DialogOperation::save:
        return save(owned.args);
      case DialogOperation::message:
        // The message case leaves the switch so that the lambda returns on every path.
        break;
    }
    return message(owned.args);
  });
}

Json DialogService::open(const Json& args) {
  OpenDialogOptions options{text(args, "title"), flag(args, "directory"), flag(args, "multiple"),
                            optional_text(args, "defaultPath"), read_filters(args)};
  std::vector<std::string> picked = backend_.open(options);
  // A cancelled dialog answers null and grants nothing.
  if (picked.empty()) return nullptr;
  for (const auto& path : picked) {
    // The paths are granted before the answer goes out, so the page can use them as soon as it has
    // them; recursive applies to folders only.
    if (options.directory)
      scope_.grant_folder(path, flag(args, "recursive"));
    else
      scope_.grant_file(path);
  }
  // With multiple set, even a single pick comes back as a one-element array.
  if (!options.multiple) return picked.front();
  Json paths = Json::array();
  for (auto& path : picked) paths.push_back(std::move(path));
  return paths;
}

Json DialogService::save(const Json& args) {
  SaveDialogOptions options{text(args, "title"), optional_text(args, "defaultPath"), read_filters(args)};
  auto picked = backend_.save(options);
  if (!picked) return nullptr;
  // The name is granted whether or not a file exists there yet.
  scope_.grant_file(*picked);
  return *picked;
}

Json DialogService::message(const Json& args) {
  // Only the exact string "OkCancel" adds Cancel; any other buttons value gives OK alone.
  MessageDialogOptions options{text(args, "message"), text(args, "title"), text(args, "kind"),
                               text(args, "buttons") == "OkCancel"};
  return backend_.message(options);
}

OpenerService::OpenerService(Executor& executor, OpenerBackend& backend, const FsScope& scope)
    : executor_(executor), backend_(backend), scope_(scope) {}

void OpenerService::call(std::string_view operation, IpcRequest& request) {
  // Only the name is checked here; with a single opener operation, the result needs no switch.
  find_operation(kOpenerOperations, "opener", operation);
  answer_on(executor_, std::move(request), [this](IpcRequest& owned) -> Json {
    std::string path = ArgumentReader(owned.name, owned.args).string("path");
    // The refusal shows this normalised form, not the text as given.
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    std::optional<ScopedEntry> entry;
    try {
      entry.emplace(scope_.resolve(path, Reach::look));
    } catch (const CommandError&) {
      // One refusal for whatever the scope does not hold, so the answer tells nothing about the outside.
      throw CommandError(std::string(kRefused) + normal + " liegt außerhalb der Ordner, die die App verwenden darf");
    }
    // This message is reached only after the scope accepted the path, so it says nothing about
    // places outside it.
    if (!entry->exists()) throw CommandError("Der Pfad existiert nicht: " + path);
    // Where the kernel found it, so a link swapped in meanwhile does not show another file.
    backend_.reveal_item_in_dir(entry->real_path().string());
    return nullptr;
  });
}

}  // namespace tz::shell

/*
 * Answers the page's path requests on the thread that delivered them, with no file touched. call
 * runs run through answer_with, so a thrown CommandError rejects the request with its text. run
 * maps the operation name through kPathOperations and, apart from resolve_directory, does pure
 * std::filesystem arithmetic.
 */
#include "shell/services/path_service.h"

#include <filesystem>

#include "ipc/argument_reader.h"

namespace tz::shell {

namespace fs = std::filesystem;

void PathService::call(std::string_view operation, IpcRequest& request) {
  // No executor: none of these operations reads the disk, so answering inline keeps the service
  // from blocking.
  answer_with(request.responder, [&] { return run(operation, request.name, request.args); });
}

Json PathService::run(std::string_view operation, const std::string& name, const Json& args) const {
  ArgumentReader reader(name, args);
  switch (find_operation(kPathOperations, "path", operation)) {
    case PathOperation::resolve_directory: {
      std::string directory = reader.string("directory");
      auto folder = folders_.resolve(directory);
      if (!folder) throw CommandError("Unbekannter Ordner " + directory);
      return *folder;
    }
    case PathOperation::join: {
      const Json* given = reader.whole("paths");
      // A missing "paths" counts as an empty sequence, which joins to an empty string.
      const Json& parts = given != nullptr ? *given : Json::array();
      if (!parts.is_array())
        throw CommandError("invalid args `paths` for command `" + name + "`", "expected a sequence");
      fs::path joined;
      // An absolute part replaces everything before it: ["a", "/b"] joins to "/b".
      for (const auto& part : parts) joined /= decode_json_string(part);
      // Lexical only, no links resolved: "a/./b/../c" becomes "a/c".
      return joined.lexically_normal().string();
    }
    case PathOperation::normalize:
      return fs::path(reader.string("path")).lexically_normal().string();
    case PathOperation::dirname:
      return fs::path(reader.string("path")).parent_path().string();
    case PathOperation::basename:
      return fs::path(reader.string("path")).filename().string();
    case PathOperation::extname: {
      std::string extension = fs::path(reader.string("path")).extension().string();
      // extension() keeps the dot, so "x.csv" answers "csv"; a name without one answers "".
      return extension.empty() ? extension : extension.substr(1);
    }
    case PathOperation::is_absolute:
      return fs::path(reader.string("path")).is_absolute();
  }
  operation_not_supported("path", operation);
}

}  // namespace tz::shell

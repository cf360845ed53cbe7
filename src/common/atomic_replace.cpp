#include "common/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/durable.h"

namespace tz {

std::error_code replace_file_at(const FileDescriptor& folder, std::string_view name, std::string_view bytes,
                                ReplaceOptions options, ReplaceStep* failed_step) {
  using Step = ReplaceStep;
  auto failed_in = [failed_step](Step step, std::error_code error) {
    if (failed_step != nullptr) *failed_step = step;
    return error;
  };
  const std::string target(name);
  const std::string temporary = target + ".tmp";
  // A sibling left by a killed write, or a link planted there, is never written through.
  ::unlinkat(folder.get(), temporary.c_str(), 0);
  FileDescriptor file(
      ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, options.mode));
  if (!file.valid()) return failed_in(Step::create, last_system_error());
  auto failed = [&](Step step, std::error_code error) {
    file.close();
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return failed_in(step, error);
  };
  if (auto error = write_all(file.get(), bytes)) return failed(Step::write, error);
  if (::fchmod(file.get(), options.mode) != 0) return failed(Step::write, last_system_error());
  if (options.durable && ::fsync(file.get()) != 0) return failed(Step::write, last_system_error());
  if (auto error = file.close()) return failed(Step::write, error);
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), target.c_str()) != 0)
    return failed(Step::rename, last_system_error());
  // The new contents are in place; a failed folder sync only leaves the rename less durable.
  if (options.durable) sync_folder(folder);
  return {};
}

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                        ReplaceOptions options) {
  const std::filesystem::path parent = path.parent_path();
  FileDescriptor folder(::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return last_system_error();
  return replace_file_at(folder, path.filename().native(), bytes, options);
}

}  // namespace tz

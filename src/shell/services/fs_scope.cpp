#include "shell/services/fs_scope.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/command_error.h"
#include "common/json.h"
#include "shell/services/atomic_file.h"

namespace tz::shell {

namespace fs = std::filesystem;

fs::path resolve_real_path(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : real;
}

fs::path resolve_write_target(const fs::path& path) {
  constexpr int kMaxLinks = 40;
  fs::path current = path.lexically_normal();
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    fs::path candidate = resolve_real_path(current.parent_path()) / current.filename();
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(candidate, error))) return candidate;
    fs::path target = fs::read_symlink(candidate, error);
    if (error) throw std::system_error(error);
    current = (target.is_absolute() ? target : candidate.parent_path() / target).lexically_normal();
  }
  throw std::system_error(std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

void refuse_nul(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw CommandError("forbidden path: the path contains a NUL character");
}

bool is_within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) return true;  // root with a trailing slash
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

FsScope::FsScope(std::vector<fs::path> app_folders, fs::path grants_file) : grants_file_(std::move(grants_file)) {
  for (auto& folder : app_folders) folders_.push_back({std::move(folder), true});
  load_grants();
}

void FsScope::load_grants() {
  std::ifstream in(grants_file_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  Json grants = Json::parse(text.str(), nullptr, false);
  if (!grants.is_array()) return;
  for (const auto& grant : grants) {
    if (!grant.is_object() || !grant.contains("path") || !grant["path"].is_string()) continue;
    Grant entry{grant["path"].get<std::string>(), grant.value("recursive", false)};
    persisted_.push_back(entry);
    folders_.push_back(entry);
  }
}

void FsScope::save_grants() const {
  Json grants = Json::array();
  for (const auto& grant : persisted_)
    grants.push_back({{"path", grant.path.string()}, {"recursive", grant.recursive}});
  write_file_atomically(grants_file_, grants.dump(2));
}

bool FsScope::allows(const fs::path& path) const {
  if (!path.is_absolute()) return false;
  const fs::path lexical = path.lexically_normal();
  const fs::path real = resolve_real_path(lexical);
  std::lock_guard lock(mutex_);
  auto inside = [&](const Grant& grant) {
    fs::path root = resolve_real_path(grant.path);
    if (grant.recursive) return is_within(real, root);
    return real == root || real.parent_path() == root;
  };
  if (std::any_of(folders_.begin(), folders_.end(), inside)) return true;
  return std::any_of(files_.begin(), files_.end(),
                     [&](const fs::path& file) { return resolve_real_path(file) == real; });
}

void FsScope::grant_folder(const fs::path& folder, bool recursive) {
  std::lock_guard lock(mutex_);
  Grant grant{folder.lexically_normal(), recursive};
  folders_.push_back(grant);
  persisted_.push_back(grant);
  save_grants();
}

void FsScope::grant_file(const fs::path& file) {
  std::lock_guard lock(mutex_);
  files_.push_back(file.lexically_normal());
}

}  // namespace tz::shell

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

bool names_restore_journal(const fs::path& path) {
  constexpr std::string_view kJournalSuffix = ".restore-journal";
  return std::any_of(path.begin(), path.end(),
                     [&](const fs::path& part) { return part.native().ends_with(kJournalSuffix); });
}

FsScope::FsScope(std::vector<fs::path> app_folders, fs::path grants_file, fs::path bootstrap_store)
    : grants_file_(std::move(grants_file)) {
  for (auto& folder : app_folders) folders_.push_back({std::move(folder), true});
  kept_files_.push_back({grants_file_.lexically_normal(), "the file of the folders granted through the folder dialog",
                         "which only the host writes"});
  if (!bootstrap_store.empty()) {
    kept_files_.push_back({bootstrap_store.lexically_normal(), "the bootstrap store of the saved data root",
                           "which the page writes only through the store service"});
  }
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

bool FsScope::granted_folder_holds(const fs::path& path) const {
  if (!path.is_absolute()) return false;
  const fs::path real = resolve_real_path(path.lexically_normal());
  std::lock_guard lock(mutex_);
  return std::any_of(persisted_.begin(), persisted_.end(), [&](const Grant& grant) {
    fs::path root = resolve_real_path(grant.path);
    return grant.recursive ? is_within(real, root) : real == root || real.parent_path() == root;
  });
}

// Both the path as written and where it really lies: a link must not lead a write to a kept file,
// and a kept file reached through a link is still kept.
std::optional<std::string> FsScope::write_refusal(const fs::path& path) const {
  const fs::path lexical = path.lexically_normal();
  const fs::path real = resolve_real_path(lexical);
  if (names_restore_journal(lexical) || names_restore_journal(real)) {
    return "is a restore journal, which only the host writes";
  }
  for (const KeptFile& kept : kept_files_) {
    const fs::path kept_real = resolve_real_path(kept.path);
    if (is_within(lexical, kept.path) || is_within(real, kept_real)) {
      return std::string("is ") + kept.name + ", " + kept.rule;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FsScope::removal_refusal(const fs::path& path) const {
  if (auto refusal = write_refusal(path)) return refusal;
  const fs::path lexical = path.lexically_normal();
  const fs::path real = resolve_real_path(lexical);
  for (const KeptFile& kept : kept_files_) {
    if (is_within(kept.path, lexical) || is_within(resolve_real_path(kept.path), real)) {
      return std::string("holds ") + kept.name + " " + kept.path.string() + ", " + kept.rule;
    }
  }
  return std::nullopt;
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

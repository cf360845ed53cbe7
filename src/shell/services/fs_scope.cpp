/*
 * Decides which absolute paths the page may reach and returns descriptors for them: the entry
 * itself for a look, or its folder plus name for a write or removal. The reachable places are
 * roots and single files picked in a dialog. Roots are application folders, created on demand, and
 * folders granted in the dialog, which are pinned by device and inode and stored in the grants
 * file. Kept paths and restore journals are refused for writes and removals, even inside a root.
 * resolve tries picked files first and then the roots; create_folders and remove act on what it
 * yields, and mutex_ guards roots_ and picked_ after construction.
 */
#include "shell/services/fs_scope.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/atomic_replace.h"
#include "common/command_error.h"
#include "common/json.h"
#include "common/lies_inside.h"
#include "common/remove_tree.h"

namespace tz::shell {

namespace fs = std::filesystem;

namespace {

// These are refusal reasons shown to the user; refuse puts kRefused and the path in front of them.
constexpr const char* kOutside = "liegt außerhalb der Ordner, die die App verwenden darf";
constexpr const char* kOutsideGrants = "liegt außerhalb der über den Ordnerdialog freigegebenen Ordner";
constexpr const char* kLeaves =
    "führt über eine Verknüpfung, „..“ oder einen Einhängepunkt aus dem erlaubten Ordner hinaus";
constexpr const char* kHoldsMount = "enthält einen Einhängepunkt eines anderen Dateisystems und wurde nicht entfernt";
constexpr const char* kNoFileName = "nennt keinen Datei- oder Ordnernamen";
constexpr const char* kNotFileOrFolder = "ist weder eine Datei noch ein Ordner";
constexpr const char* kJournal = "ist ein Wiederherstellungsprotokoll, das nur die App schreibt";
// At most this many links are followed for one write: rounds 0 to 7 may read a link, and a link
// met on round 8 ends the search under that root.
constexpr int kMaxLinkHops = 8;

// Splits on '/', dropping empty and "." parts but keeping "..": "/a//./b/../c" gives a, b, .., c.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');) {
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return parts;
}

// Joins parts from index from up to, but not including, index to, with '/' and no leading slash:
// [a, b, c] from 1 to 3 gives "b/c", and an empty range gives "".
std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (text.empty() ? "" : "/") + parts[i];
  return text;
}

[[noreturn]] void refuse(const fs::path& shown, std::string_view why) {
  throw CommandError(std::string(kRefused) + shown.string() + " " + std::string(why));
}

[[noreturn]] void fail(const char* what, const fs::path& shown, const std::error_code& error) {
  throw CommandError(std::string("failed to ") + what + " at path: " + shown.string() +
                     " with error: " + error.message());
}

// Either error is read as the path leaving the root, so resolve tries the next root instead of
// failing.
bool leaves_root(const std::error_code& error) { return error.value() == EXDEV || error.value() == ELOOP; }
// Either a part of the path is missing, or a file stands where a folder was expected.
bool is_absent(const std::error_code& error) { return error.value() == ENOENT || error.value() == ENOTDIR; }

// Devices, sockets and FIFOs fail this check, as does a descriptor that fstat cannot read.
bool regular_or_folder(const FileDescriptor& file) {
  struct stat info {};
  return ::fstat(file.get(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

// Follows links and gives nothing for a missing path; it tells what a path names at this moment.
std::optional<FileIdentity> identity_at(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// The folder that holds the last of `steps`. A ".." after a folder that does not exist cancels it,
// as nothing there can be a link: "G/absent/../x" lies in G; one that climbs higher is refused.
FileDescriptor open_folder_beneath(const FileDescriptor& root, const std::vector<std::string>& steps,
                                   std::error_code& error) {
  // steps holds at least the name, because resolve refuses an empty list before calling.
  const std::size_t count = steps.size() - 1;
  FileDescriptor folder = open_beneath(root, joined(steps, 0, count), O_PATH | O_DIRECTORY, error);
  // An existing folder, or any error other than a missing part (escapes included), is returned
  // unchanged.
  if (!error || !is_absent(error)) return folder;
  // Tries ever shorter prefixes until one opens, then normalises the steps after it: "." means
  // those steps cancel out.
  for (std::size_t found = count; found-- > 0;) {
    std::error_code ignored;
    FileDescriptor existing = open_beneath(root, joined(steps, 0, found), O_PATH | O_DIRECTORY, ignored);
    if (ignored) continue;
    fs::path rest = fs::path(joined(steps, found, count)).lexically_normal();
    if (!rest.empty() && rest != ".") {
      // A remainder that starts with ".." becomes cross_device_link, which resolve reads as
      // leaving the root.
      if (*rest.begin() == "..") error = std::make_error_code(std::errc::cross_device_link);
      // Any other remainder, such as "absent" for the steps absent, x, leaves the missing-part
      // error in place.
      return FileDescriptor();
    }
    error.clear();
    return existing;
  }
  return FileDescriptor();
}

}  // namespace

// One reachable folder: either an application folder or a dialog grant.
struct FsScope::Root {
  fs::path path;
  // Matched as whole components, so root /a/b matches /a/b/c but not /a/bc.
  std::vector<std::string> parts;
  // Application folders reach all depths; grants take their own flag, which is false when the
  // grants file omits it.
  bool recursive = true;
  bool granted = false;  // through the folder dialog, kept in the grants file
  bool app = false;      // an application folder: created when missing
  // The device and inode of the folder this root is bound to, once known.
  std::optional<FileIdentity> identity;
  // Opened lazily by pinned_root and kept open for later lookups.
  FileDescriptor fd;
};

// One file chosen in a dialog: folder is its parent, opened at pick time, and identity is the file
// found there then or the one the app made later.
struct FsScope::Picked {
  fs::path path;
  std::vector<std::string> parts;
  FileDescriptor folder;
  std::string name;
  std::optional<FileIdentity> identity;
};

// A path the page must not write, replace or remove; what and rule are placed around the path in
// the refusal text.
struct FsScope::Kept {
  fs::path path;
  std::string what;  // "die Liste der ..."
  std::string rule;  // ", die nur die App schreibt"
  bool folder;       // everything inside is kept too
};

fs::path ScopedEntry::real_path() const {
  // Without /proc the kernel cannot name the place; the path as written is then all there is.
  std::error_code error;
  // The order of preference is the target's own path, then the folder's path plus the name, then
  // the normalised text.
  fs::path real = target.valid()   ? descriptor_path(target, error)
                  : folder.valid() ? descriptor_path(folder, error) / name
                                   : shown;
  return error ? shown : real;
}

// A NUL would cut the C string handed to the kernel, so the path that was checked would differ
// from the path that was named.
void refuse_nul(const std::string& path) {
  if (path.find('\0') != std::string::npos)
    throw CommandError(std::string(kRefused) + "der Pfad enthält ein NUL-Zeichen");
}

// Any component counts, so a folder with this suffix also covers everything beneath it.
bool names_restore_journal(const fs::path& path) {
  constexpr std::string_view kJournalSuffix = ".restore-journal";
  return std::any_of(path.begin(), path.end(),
                     [&](const fs::path& part) { return part.native().ends_with(kJournalSuffix); });
}

FsScope::FsScope(std::vector<fs::path> app_folders, fs::path grants_file, fs::path bootstrap_store,
                 fs::path pending_records)
    : grants_file_(std::move(grants_file)) {
  // Application folders come first in roots_ and start without an identity, so their first use
  // pins whatever folder is there.
  for (auto& folder : app_folders) {
    auto root = std::make_shared<Root>();
    root->path = folder.lexically_normal();
    root->parts = components(root->path.string());
    root->app = true;
    roots_.push_back(std::move(root));
  }
  // Without a grants file there are no kept paths and no grants to load.
  if (grants_file_.empty()) return;
  // The grants file itself is kept, so the page cannot rewrite which folders were granted.
  kept_.push_back(std::make_unique<Kept>(Kept{grants_file_.lexically_normal(),
                                              "die Liste der über den Ordnerdialog freigegebenen Ordner",
                                              ", die nur die App schreibt", false}));
  if (!bootstrap_store.empty()) {
    kept_.push_back(
        std::make_unique<Kept>(Kept{bootstrap_store.lexically_normal(), "der Speicher des gewählten Datenordners",
                                    ", den die Seite nur über den Speicherdienst schreibt", false}));
  }
  if (!pending_records.empty()) {
    kept_.push_back(
        std::make_unique<Kept>(Kept{pending_records.lexically_normal(), "der Ordner der Aufzeichnungen der App",
                                    ", den nur die App schreibt", true}));
  }
  load_grants();
}

FsScope::~FsScope() = default;

void FsScope::load_grants() {
  std::ifstream in(grants_file_);
  // If the file cannot be read, there are no grants.
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  Json grants = Json::parse(text.str(), nullptr, false);
  // Only a top-level array is read; anything else leaves the application folders as the only
  // roots.
  if (!grants.is_array()) return;
  bool unpinned = false;
  for (const auto& grant : grants) {
    // An entry without a string path is skipped, not refused.
    if (!grant.is_object() || !grant.contains("path") || !grant["path"].is_string()) continue;
    auto root = std::make_shared<Root>();
    root->path = fs::path(grant["path"].get<std::string>()).lexically_normal();
    root->parts = components(root->path.string());
    root->recursive = grant.value("recursive", false);
    root->granted = true;
    // Both numbers must be unsigned JSON integers; otherwise the entry is treated as unpinned.
    if (grant.contains("device") && grant["device"].is_number_unsigned() && grant.contains("inode") &&
        grant["inode"].is_number_unsigned()) {
      root->identity = FileIdentity{grant["device"].get<dev_t>(), grant["inode"].get<ino_t>()};
    } else {
      // Granted before grants kept their folder's identity: the folder there now is taken for it once.
      root->identity = identity_at(root->path);
      // Only a folder that is actually found counts; a missing one stays unpinned, and pinned_root
      // binds it to whatever is there at first use.
      unpinned = unpinned || root->identity.has_value();
    }
    roots_.push_back(std::move(root));
  }
  // The file is rewritten so that the identities taken now are kept from here on.
  if (unpinned) save_grants();
}

void FsScope::save_grants() const {
  Json grants = Json::array();
  for (const auto& root : roots_) {
    // Only dialog grants are written; application folders come from the constructor.
    if (!root->granted) continue;
    Json grant = {{"path", root->path.string()}, {"recursive", root->recursive}};
    if (root->identity) {
      grant["device"] = static_cast<std::uint64_t>(root->identity->device);
      grant["inode"] = static_cast<std::uint64_t>(root->identity->inode);
    }
    grants.push_back(std::move(grant));
  }
  std::error_code ignored;
  // A failure here is left for replace_file_atomically to report.
  fs::create_directories(grants_file_.parent_path(), ignored);
  // Mode 0600 limits the grants file to its owner.
  if (std::error_code error = replace_file_atomically(grants_file_, grants.dump(2), {.mode = 0600}))
    throw CommandError("Die freigegebenen Ordner konnten nicht gespeichert werden: " + grants_file_.string(), error);
}

namespace {

// The root's pinned folder, when the path still names the folder it was pinned to: a grant whose
// folder was replaced, moved or removed reaches nothing until it is picked again.
FileDescriptor pinned_root(FsScope::Root& root) {
  // On first use the root is opened and bound; later calls reuse root.fd.
  if (!root.fd.valid()) {
    if (root.app) {
      std::error_code ignored;
      fs::create_directories(root.path, ignored);
    }
    // O_PATH opens the folder for descriptor-relative lookups only, not for reading.
    FileDescriptor fd(::open(root.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    FileIdentity identity;
    // A truthy identity_of result means the identity could not be read.
    if (!fd.valid() || identity_of(fd, identity)) return {};
    // A root pinned earlier refuses a different folder now standing at its path.
    if (root.identity && *root.identity != identity) return {};
    root.identity = identity;
    root.fd = std::move(fd);
  }
  // Checked on every call, following links: the path must still name the pinned folder.
  if (identity_at(root.path) != root.identity) {
    if (!root.app) return {};
    // Something else now standing at an application folder's path is refused, not replaced.
    if (identity_at(root.path)) return {};
    root.fd = FileDescriptor();  // an application folder removed meanwhile is made again
    root.identity.reset();
    return pinned_root(root);
  }
  // Each caller gets its own descriptor, so closing it leaves root.fd open.
  return duplicate(root.fd);
}

}  // namespace

// Folders are compared by identity and names as text, so any path that leads to a kept file's
// folder is caught.
std::optional<std::string> FsScope::kept_refusal(const FileDescriptor& folder, const std::string& name) const {
  FileIdentity here;
  // A folder whose identity cannot be read is treated as an escape.
  if (identity_of(folder, here)) return std::string(kLeaves);
  for (const auto& kept : kept_) {
    auto rule = [&](const char* how) { return std::string(how) + kept->what + " " + kept->path.string() + kept->rule; };
    if (identity_at(kept->path.parent_path()) == here && kept->path.filename() == name) return rule("ist ");
    // Only direct children of a kept folder match, since its identity is compared with the entry's
    // own folder.
    if (kept->folder && identity_at(kept->path) == here) return rule("liegt in ");
  }
  if (fs::path(name).native().ends_with(".restore-journal")) return std::string(kJournal);
  return std::nullopt;
}

// An empty result means the path is not a picked file, and resolve goes on to the roots.
std::optional<ScopedEntry> FsScope::resolve_picked(const fs::path& path, Reach reach) const {
  const std::vector<std::string> parts = components(path.string());
  std::shared_ptr<Picked> picked;
  {
    std::lock_guard lock(mutex_);
    for (const auto& candidate : picked_) {
      // Every match overwrites the last, so the latest pick of the same path wins.
      if (candidate->parts == parts) picked = candidate;
    }
  }
  if (!picked) return std::nullopt;
  FileDescriptor picked_folder;
  std::optional<FileIdentity> expected;
  {
    std::lock_guard lock(mutex_);
    if (picked->folder.valid()) picked_folder = duplicate(picked->folder);
    expected = picked->identity;
  }
  ScopedEntry entry;
  entry.shown = path;
  entry.picked = true;
  if (reach == Reach::look) {
    // When the picked folder is unavailable, the answer is an entry without a target.
    if (!picked_folder.valid()) return entry;
    entry.target = FileDescriptor(::openat(picked_folder.get(), picked->name.c_str(), O_PATH | O_CLOEXEC));
    if (!entry.target.valid()) return entry;
    // A name picked in the save dialog where nothing was is reached only as the file the app made there.
    FileIdentity identity;
    if (!expected) refuse(path, "wurde nach der Auswahl im Dialog nicht von der App angelegt");
    // The file found there must still be the one pinned at the pick or the one the app made.
    if (identity_of(entry.target, identity) || *expected != identity)
      refuse(path, "wurde seit der Auswahl im Dialog durch eine andere Datei ersetzt");
    if (!regular_or_folder(entry.target)) refuse(path, kNotFileOrFolder);
    return entry;
  }
  entry.name = picked->name;
  // Writes use the folder opened at pick time; the parent is opened by path now only if that
  // earlier open failed.
  entry.folder = picked_folder.valid()
                     ? std::move(picked_folder)
                     : FileDescriptor(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  // A file picked in a folder that is not there yet: the command makes the folder, as the user chose.
  if (!entry.folder.valid()) return entry;
  // Kept files and restore journals are refused here as well, just as under a root.
  if (auto why = kept_refusal(entry.folder, entry.name)) refuse(path, *why);
  return entry;
}

// granted_only limits the search to dialog grants and skips picked files.
ScopedEntry FsScope::resolve(const std::string& text, Reach reach, bool granted_only) const {
  refuse_nul(text);
  const fs::path shown = fs::path(text).lexically_normal();
  // The check is made on the raw text, while the refusal shows the normalised form.
  if (text.empty() || text.front() != '/') refuse(shown, "ist kein absoluter Pfad");
  if (!granted_only) {
    if (auto picked = resolve_picked(shown, reach)) return std::move(*picked);
  }
  // Matching uses the raw components, so a ".." stays in the part below the root and is handled
  // while opening beneath it, not cancelled by normalising.
  const std::vector<std::string> parts = components(text);
  std::vector<std::pair<FileDescriptor, std::shared_ptr<Root>>> candidates;
  // why ends up holding the last specific reason met, or the general one if none was.
  std::string why = granted_only ? kOutsideGrants : kOutside;
  {
    std::lock_guard lock(mutex_);
    for (const auto& root : roots_) {
      if (granted_only && !root->granted) continue;
      if (root->parts.size() > parts.size() || !std::equal(root->parts.begin(), root->parts.end(), parts.begin()))
        continue;
      // Called under mutex_, since it may open, reset or re-create the root.
      FileDescriptor fd = pinned_root(*root);
      if (!fd.valid()) {
        why = "liegt in einem Ordner, der seit seiner Freigabe ersetzt, verschoben oder entfernt wurde (" +
              root->path.string() + "); bitte wählen Sie ihn erneut aus";
        continue;
      }
      candidates.emplace_back(std::move(fd), root);
    }
  }
  // The deepest root first; a ".." that climbs out of it may still lie inside a root above it.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.second->parts.size() > b.second->parts.size(); });
  for (const auto& [root_fd, root] : candidates) {
    std::size_t depth = parts.size() - root->parts.size();
    // For a non-recursive root /G, "/G" and "/G/a" pass, while "/G/a/b" and "/G/.." are skipped.
    if (!root->recursive && (depth > 1 || (depth == 1 && parts.back() == ".."))) continue;
    std::string relative = joined(parts, root->parts.size(), parts.size());
    std::error_code error;
    ScopedEntry entry;
    entry.shown = shown;
    if (reach == Reach::look) {
      entry.target = open_beneath(root_fd, relative, O_PATH, error);
      // An escape from this root falls through to the next, shallower root.
      if (error && leaves_root(error)) {
        why = kLeaves;
        continue;
      }
      // A missing target is no error; the entry comes back without one.
      if (error && !is_absent(error)) fail("open file", shown, error);
      if (entry.target.valid() && !regular_or_folder(entry.target)) refuse(shown, kNotFileOrFolder);
      return entry;
    }
    // Preset for the breaks below that set no reason of their own; each break passes the path on
    // to the next root.
    why = kLeaves;
    for (int hop = 0;; ++hop) {
      std::vector<std::string> steps = components(relative);
      // The root itself is named by the root above it, if any.
      if (steps.empty() || steps.back() == "..") {
        why = kNoFileName;
        break;
      }
      entry.name = steps.back();
      entry.folder = open_folder_beneath(root_fd, steps, error);
      if (error && leaves_root(error)) break;
      if (error) fail("open file", shown, error);
      struct stat info {};
      bool link =
          ::fstatat(entry.folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
      // A removal acts on the link itself, never on what it points to.
      if (!link || reach == Reach::remove) {
        // Checked both on the text and on the place reached, so neither spelling may name a
        // journal.
        if (names_restore_journal(shown) || names_restore_journal(entry.real_path())) refuse(shown, kJournal);
        if (auto kept = kept_refusal(entry.folder, entry.name)) refuse(shown, *kept);
        return entry;
      }
      // A write lands where the link points, also where nothing is yet, so that place must lie
      // beneath the same root; the kernel resolves it there on the next round.
      std::string target;
      // The search under this root ends at the hop limit, at an unreadable link, or at an empty
      // target.
      if (hop == kMaxLinkHops || read_link_at(entry.folder, entry.name, target) || target.empty()) break;
      if (target.front() == '/') {
        fs::path root_real = descriptor_path(root_fd, error);
        // An absolute target must lie inside the root's real path, which is what is compared, not
        // the path as written.
        if (error || !lies_inside(target, root_real)) break;
        // With root real path /r and target /r/sub/f, the next round gets "sub/f".
        relative = fs::path(target).lexically_relative(root_real).string();
      } else {
        // A relative target is read from the link's folder: steps a, l with target "../b" give
        // "a/../b".
        relative = joined(steps, 0, steps.size() - 1) + "/" + target;
      }
    }
  }
  // No root accepted the path; why says what stopped the last attempt.
  refuse(shown, why);
}

void FsScope::create_folders(const std::string& text, bool recursive) const {
  if (!recursive) {
    // Only the last folder is made here, in a parent that must already exist.
    ScopedEntry entry = resolve(text, Reach::write);
    if (::mkdirat(entry.folder.get(), entry.name.c_str(), 0755) != 0)
      fail("create directory", entry.shown, last_system_error());
    return;
  }
  // Each missing folder is made in the one resolved before it, and checked like a write there.
  refuse_nul(text);
  const std::vector<std::string> parts = components(text);
  // Starts below the shallowest matching root: with root /h/G and text /h/G/a/b, folder a is
  // handled first and then b.
  std::size_t first = parts.size();
  {
    std::lock_guard lock(mutex_);
    for (const auto& root : roots_) {
      if (root->parts.size() <= parts.size() && std::equal(root->parts.begin(), root->parts.end(), parts.begin()))
        first = std::min(first, root->parts.size());
    }
  }
  // When the text is itself a root, or no root matches, only its last part is handled: text /h/G
  // starts at /h and just checks G.
  if (first == parts.size()) first = std::max<std::size_t>(parts.size(), 1) - 1;
  std::string prefix = "/" + joined(parts, 0, first);
  for (std::size_t i = first; i < parts.size(); ++i) {
    prefix = (fs::path(prefix) / parts[i]).string();
    ScopedEntry found = resolve(prefix, Reach::look);
    if (found.exists()) {
      struct stat info {};
      // An existing non-folder along the way fails with not_a_directory.
      if (::fstat(found.target.get(), &info) != 0 || !S_ISDIR(info.st_mode))
        fail("create directory", fs::path(text).lexically_normal(), std::make_error_code(std::errc::not_a_directory));
      continue;
    }
    ScopedEntry entry = resolve(prefix, Reach::write);
    // EEXIST is tolerated for a folder that appeared between the look and mkdirat.
    if (::mkdirat(entry.folder.get(), entry.name.c_str(), 0755) != 0 && errno != EEXIST)
      fail("create directory", fs::path(text).lexically_normal(), last_system_error());
  }
  // The whole path is checked again through resolve, so the result is judged like any other look.
  if (!resolve(text, Reach::look).exists())
    fail("create directory", fs::path(text).lexically_normal(),
         std::make_error_code(std::errc::no_such_file_or_directory));
}

// The entry itself decides the branch, never the target of a link.
void FsScope::remove(const ScopedEntry& entry, bool recursive) const {
  struct stat info {};
  if (::fstatat(entry.folder.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    fail("remove path", entry.shown, last_system_error());
  // Files and links, including links to folders, are unlinked as single entries.
  if (!S_ISDIR(info.st_mode)) {
    if (::unlinkat(entry.folder.get(), entry.name.c_str(), 0) != 0)
      fail("remove path", entry.shown, last_system_error());
    return;
  }
  if (!recursive) {
    if (::unlinkat(entry.folder.get(), entry.name.c_str(), AT_REMOVEDIR) != 0)
      fail("remove path", entry.shown, last_system_error());
    return;
  }
  // Each kept path is made canonical and refused if it lies within the tree about to be removed.
  const fs::path real = entry.real_path();
  for (const auto& kept : kept_) {
    std::error_code ignored;
    if (lies_inside(fs::weakly_canonical(kept->path, ignored), real))
      refuse(entry.shown, "enthält " + kept->path.string() + " (" + kept->what + kept->rule + ")");
  }
  if (auto error = remove_tree_at(entry.folder, entry.name)) {
    // EXDEV from remove_tree_at is reported as a mount point inside the tree.
    if (error.value() == EXDEV) refuse(entry.shown, kHoldsMount);
    fail("remove path", entry.shown, error);
  }
}

void FsScope::grant_folder(const fs::path& folder, bool recursive) {
  auto root = std::make_shared<Root>();
  root->path = folder.lexically_normal();
  root->parts = components(root->path.string());
  root->recursive = recursive;
  root->granted = true;
  // The lock covers erasing, pinning, adding and saving, so no lookup sees a half-done change.
  std::lock_guard lock(mutex_);
  // Picked again: the folder there now is the one granted.
  std::erase_if(roots_, [&](const auto& old) { return old->granted && old->path == root->path; });
  // The new root has no identity yet, so this binds it to the folder that is there now.
  if (!pinned_root(*root).valid())
    throw CommandError("Der gewählte Ordner kann nicht geöffnet werden: " + folder.string());
  roots_.push_back(std::move(root));
  // Saves every dialog grant, including this one.
  save_grants();
}

// Records the identity of a regular file the app has just made, for each pick of that name in that
// folder.
void FsScope::note_made(const FileDescriptor& folder, const std::string& name) const {
  FileIdentity here;
  struct stat info {};
  if (identity_of(folder, here) || ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  // Only regular files are pinned; a folder or link made there is ignored.
  if (!S_ISREG(info.st_mode)) return;
  std::error_code error;
  const fs::path place = descriptor_path(folder, error);
  std::lock_guard lock(mutex_);
  for (const auto& picked : picked_) {
    if (picked->name != name) continue;
    FileIdentity picked_folder;
    // A pick in a folder that was not there yet: the folder the app made at its place.
    const bool same_folder = picked->folder.valid()
                                 ? !identity_of(picked->folder, picked_folder) && picked_folder == here
                                 : !error && place == picked->path.parent_path();
    if (!same_folder) continue;
    // The pick adopts the folder the app made, so later writes use that folder.
    if (!picked->folder.valid()) picked->folder = duplicate(folder);
    picked->identity = FileIdentity{info.st_dev, info.st_ino};
  }
}

// The parent is opened now; if it is missing, the descriptor stays invalid and resolve_picked
// opens the parent by path later.
void FsScope::grant_file(const fs::path& file) {
  auto picked = std::make_shared<Picked>();
  picked->path = file.lexically_normal();
  picked->parts = components(picked->path.string());
  picked->name = picked->path.filename().string();
  picked->folder = FileDescriptor(::open(picked->path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  // A path without a file name is not recorded.
  if (picked->name.empty()) return;
  FileDescriptor existing(::openat(picked->folder.get(), picked->name.c_str(), O_PATH | O_CLOEXEC));
  FileIdentity identity;
  // A file is pinned only if one exists at pick time; otherwise, only a file the app later makes
  // (recorded by note_made) becomes reachable for looks.
  if (existing.valid() && !identity_of(existing, identity)) picked->identity = identity;
  std::lock_guard lock(mutex_);
  picked_.push_back(std::move(picked));
}

}  // namespace tz::shell

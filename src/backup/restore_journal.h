#pragma once

// What lets a restore that was killed half way be finished later. Before the live image folders
// change, a journal beside the database names them; activation sets the live folders aside
// instead of deleting them; the restore's transaction records the journal's token in the
// database. Whoever opens the database next reads the journal: with the token committed the new
// folders stay and the set-aside ones go, otherwise the set-aside folders come back. Either way
// rows and images agree again.
//
// A restore of all decks writes its rows into a fresh file beside the database instead and records
// the token there; the rename that puts the file in place of the live one is its commit.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backup/live_folder.h"
#include "common/file_descriptor.h"
#include "common/open_beneath.h"
#include "common/statement_bounds.h"
#include "database/sqlite.h"

namespace tz::backup {

// The table in which a restore's database records the journal's token.
inline constexpr std::string_view kRestoreCommitTable = "tavori_restore_commit";

// Reached beneath the folders the restore holds, never by paths: a link or a folder swapped in their
// place leads nowhere else.
struct RestoreJournal {
  std::filesystem::path database;                         // for messages; its name names the journal
  std::shared_ptr<const FileDescriptor> database_folder;  // the folder that holds the database and the journal
  LiveFolder live_media;                                  // no parent: none
  LiveFolder live_covers;
  bool media_existed = false;
  bool covers_existed = false;
  std::string token;
  // The journal held open and locked while its restore runs, so that nobody else finishes it meanwhile.
  std::shared_ptr<const FileDescriptor> in_use;
};

// "<database>.restore-journal".
std::filesystem::path restore_journal_path(const std::filesystem::path& database);
// "<database>.restore-new": where a restore of all decks builds the new database.
std::filesystem::path fresh_database_path(const std::filesystem::path& database);
// The same names in the database's folder.
std::string restore_journal_name(const std::filesystem::path& database);
std::string fresh_database_name(const std::filesystem::path& database);
// "<live folder>.before-restore": where activation keeps the live folder until the restore ends.
std::filesystem::path set_aside_path(const std::filesystem::path& live_folder);
// The same place beside the live folder, reached beneath the folder that holds it.
LiveFolder set_aside_folder(const LiveFolder& live_folder);

// The folder that holds `database` (O_PATH), opened by its absolute path with no link on the way.
std::shared_ptr<const FileDescriptor> open_database_folder(const std::filesystem::path& database,
                                                           std::error_code& error);

// A journal with a fresh token, written beneath `database_folder` before the first live folder
// changes. Throws CommandError.
RestoreJournal begin_restore_journal(std::shared_ptr<const FileDescriptor> database_folder,
                                     const std::filesystem::path& database, const LiveFolder& live_media,
                                     const LiveFolder& live_covers, bool media_existed, bool covers_existed);

// Inside the restore's transaction: once it commits, the restore counts as done.
void record_restore_commit(db::Connection& connection, const RestoreJournal& journal);

// The commit of a restore of all decks, once the token is recorded in `fresh` and the file synced:
// takes the live database out of write-ahead mode (its log would otherwise be read as the new
// file's), holds it locked and renames the file `fresh` onto `database`, both names in `folder`,
// then syncs the folder; refused (ELOOP for a link) unless `fresh` still names the file
// `fresh_identity` stands for. `live` is the live database's connection, the only one open on it;
// `step` (tests only) runs after the live file is prepared (1) and after the rename (2). Throws db::SqlError or
// CommandError, only before the rename, and then the live file is unchanged but for its log folded into it. False when
// the folder could not be synced: the rename may not survive a power loss, so the journal must stay.
bool replace_live_database(db::Connection& live, const FileDescriptor& folder, const std::string& fresh,
                           const FileIdentity& fresh_identity, const std::filesystem::path& database,
                           const std::function<void(int step)>& step = {});

// After the commit: drops the set-aside folders, the token and the journal. A failure leaves the
// rest to the next finish_interrupted_restore.
void complete_restore_journal(db::Connection& connection, const RestoreJournal& journal) noexcept;

// After the live folders were rebuilt as they were: drops the set-aside folders and the journal.
void abandon_restore_journal(const RestoreJournal& journal) noexcept;

// Moves a live folder to its set-aside place; a folder that is not there is left alone. Throws
// CommandError with the message of the removal it stands for.
void set_aside_live_folder(const LiveFolder& live_folder);

// The folders a caller holds as a path check opened them: the one that holds the database and the
// live folders. What is missing is opened by its path.
struct HeldRestoreFolders {
  std::shared_ptr<const FileDescriptor> database_folder;
  std::optional<LiveFolder> live_media;
  std::optional<LiveFolder> live_covers;
};

// Whether a journal lies beside the database that no running restore holds: a journal to finish.
bool restore_journal_waits(const FileDescriptor& database_folder, const std::filesystem::path& database);

// Finishes a restore of this database that was interrupted (see above) and removes leftovers of
// interrupted restores: staging folders of processes that are gone and partial safety backups.
// Only `live_media`, `live_covers` (the folders of the data root the database belongs to; empty
// for none) and their set-aside siblings are touched: the folders a journal names are never
// trusted, since a journal of an earlier version may have been written by anyone. Does nothing
// when there is nothing to finish; only a regular file at the journal's name is a journal. Its
// statements are held to `bounds`. Everything is reached beneath the folders in `held` and beneath
// the others opened once by their paths. Throws CommandError.
void finish_interrupted_restore(const std::string& database_path, const std::filesystem::path& live_media,
                                const std::filesystem::path& live_covers, StatementBounds bounds = {},
                                const HeldRestoreFolders& held = {});

}  // namespace tz::backup

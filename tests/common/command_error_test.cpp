/*
 * Checks how CommandError builds its message. what() joins a context and a cause with ": " and
 * drops the separator when either part is empty, and in_context yields the same text as a plain
 * string. A CommandError built from one text has an empty context and that whole text as cause. A
 * db::SqlError or a std::error_code given as the second argument supplies its own message as the
 * cause.
 */
#include "common/command_error.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "database/sqlite.h"

namespace tz {
namespace {

// One row: the two parts given, and the full text that both what() and in_context must produce
// from them.
struct Composed {
  std::string context;
  std::string cause;
  std::string message;
};

TEST(CommandError, PutsTheContextInFrontOfTheCauseAndDropsAnEmptyPart) {
  const Composed cases[] = {
      {"Backup-Pruefung ist fehlgeschlagen", "disk full", "Backup-Pruefung ist fehlgeschlagen: disk full"},
      {"", "disk full", "disk full"},
      {"Backup ist zu gross.", "", "Backup ist zu gross."},
      {"", "", ""},
  };
  for (const Composed& c : cases) {
    CommandError error(c.context, c.cause);
    EXPECT_EQ(error.what(), c.message) << c.context << " | " << c.cause;
    EXPECT_EQ(in_context(c.context, c.cause), c.message);
    EXPECT_EQ(error.context(), c.context);
    EXPECT_EQ(error.cause(), c.cause);
  }
}

TEST(CommandError, AMessageOfItsOwnHasNoContext) {
  CommandError error("Karte wurde nicht gefunden.");
  EXPECT_STREQ(error.what(), "Karte wurde nicht gefunden.");
  EXPECT_EQ(error.context(), "");
  EXPECT_EQ(error.cause(), "Karte wurde nicht gefunden.");
}

TEST(CommandError, TakesTheTextOfALowerFailureOrOfTheSystemAsCause) {
  const db::SqlError sql("database is locked", SQLITE_BUSY);
  CommandError from_sql("Transaktion konnte nicht gestartet werden", sql);
  EXPECT_STREQ(from_sql.what(), "Transaktion konnte nicht gestartet werden: database is locked");

  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  CommandError from_system("Ordner konnte nicht entfernt werden", denied);
  EXPECT_EQ(from_system.what(), "Ordner konnte nicht entfernt werden: " + denied.message());
  EXPECT_EQ(from_system.cause(), denied.message());
}

// When an in_context result is used as the context, what() has three parts, while cause() still
// holds only the innermost text.
TEST(CommandError, ContextsNest) {
  CommandError error(in_context("Unterbrochene Wiederherstellung konnte nicht abgeschlossen werden", "/data/media"),
                     "Permission denied");
  EXPECT_STREQ(error.what(),
               "Unterbrochene Wiederherstellung konnte nicht abgeschlossen werden: /data/media: Permission denied");
  EXPECT_EQ(error.cause(), "Permission denied");
}

// The catch clause matches only because db::SqlError is a CommandError; otherwise the throw would
// leave the test uncaught. Its what() is the SQL text alone, with an empty context.
TEST(CommandError, LowerFailuresAreCommandErrorsThatKeepTheirOwnText) {
  try {
    throw db::SqlError("no such table: cards", SQLITE_ERROR);
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "no such table: cards");
    EXPECT_EQ(error.context(), "");
  }
}

}  // namespace
}  // namespace tz

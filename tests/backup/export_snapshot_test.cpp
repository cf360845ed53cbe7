#include "backup/write_backup_snapshot.h"

#include <gtest/gtest.h>

#include <zip.h>

#include "backup/backup_snapshot_reads.h"
#include "backup/backup_validation.h"
#include "backup/export_fixture.h"
#include "common/command_error.h"
#include "common/json.h"

namespace tz::backup {
namespace {

using namespace test_archive;
using tz::testing::read_file;
using tz::testing::write_file;

constexpr const char* kExportedAt = "2026-12-14T10:00:00.000Z";

// The program's own version, which the build takes from package.json.
const std::string kAllManifest = R"({
  "format": "tavori-learn-backup",
  "version": 2,
  "appVersion": ")" + std::string(kAppVersion) +
                                 R"(",
  "exportedAt": "2026-12-14T10:00:00.000Z",
  "scope": "all",
  "includesLearningProgress": true,
  "counts": {
    "subjectAreaCount": 3,
    "deckCount": 3,
    "noteCount": 2,
    "cardCount": 3,
    "reviewCount": 3,
    "mediaCount": 3
  }
})";

const char* const kAllData = R"({
  "subjectAreas": [
    {
      "id": "sa-lang",
      "name": "Sprachen",
      "sortOrder": 0,
      "createdAt": "2026-01-02T00:00:00.000Z"
    },
    {
      "id": "sa-med",
      "name": "Medizin",
      "sortOrder": 0,
      "createdAt": "2026-01-03T00:00:00.000Z"
    },
    {
      "id": "sa-empty",
      "name": "Leer",
      "sortOrder": 2,
      "createdAt": "2026-01-01T00:00:00.000Z"
    }
  ],
  "decks": [
    {
      "id": "d-anat",
      "name": "Anatomie",
      "description": "Herz & Kreislauf",
      "createdAt": "2026-02-01T00:00:00.000Z",
      "subjectAreaId": "sa-med",
      "sortOrder": 1,
      "coverPath": "deck-covers/c1.webp",
      "coverMimeType": "image/webp",
      "coverOriginalName": "Herz.webp"
    },
    {
      "id": "d-span",
      "name": "Spanisch",
      "description": "",
      "createdAt": "2026-02-02T00:00:00.000Z",
      "subjectAreaId": "sa-lang",
      "sortOrder": 0,
      "coverPath": null,
      "coverMimeType": null,
      "coverOriginalName": null
    },
    {
      "id": "d-loose",
      "name": "Lose",
      "description": "",
      "createdAt": "2026-02-03T00:00:00.000Z",
      "subjectAreaId": null,
      "sortOrder": 0,
      "coverPath": null,
      "coverMimeType": null,
      "coverOriginalName": null
    }
  ],
  "notes": [
    {
      "id": "n-anat",
      "deckId": "d-anat",
      "cardType": "basic",
      "contentJson": "{\"front\":\"Herz\",\"back\":\"Cor\"}",
      "createdAt": "2026-03-01T00:00:00.000Z",
      "updatedAt": "2026-03-05T00:00:00.000Z"
    },
    {
      "id": "n-span",
      "deckId": "d-span",
      "cardType": "image-occlusion",
      "contentJson": "{\"masks\":[]}",
      "createdAt": "2026-03-02T00:00:00.000Z",
      "updatedAt": "2026-03-02T00:00:00.000Z"
    }
  ],
  "cards": [
    {
      "id": "c-anat",
      "deckId": "d-anat",
      "front": "Was ist \"Cor\"?\nHerz",
      "back": "Cor",
      "createdAt": "2026-03-01T00:00:00.000Z",
      "fsrsState": "{\"due\":\"2026-12-20T08:00:00.000Z\",\"stability\":3.2,\"difficulty\":5.1,\"state\":2}",
      "nextReviewAt": "2026-12-20T08:00:00.000Z",
      "lastReviewAt": "2026-12-14T08:00:00.000Z",
      "noteId": "n-anat",
      "templateKey": "basic"
    },
    {
      "id": "c-span",
      "deckId": "d-span",
      "front": "Bild",
      "back": "Maske 1",
      "createdAt": "2026-03-02T00:00:00.000Z",
      "fsrsState": null,
      "nextReviewAt": null,
      "lastReviewAt": null,
      "noteId": "n-span",
      "templateKey": "mask-1"
    },
    {
      "id": "c-loose",
      "deckId": "d-loose",
      "front": "Übung",
      "back": "Tab\tund \"Zitat\"",
      "createdAt": "2026-03-03T00:00:00.000Z",
      "fsrsState": null,
      "nextReviewAt": null,
      "lastReviewAt": null,
      "noteId": null,
      "templateKey": "basic"
    }
  ],
  "reviews": [
    {
      "id": "r-1",
      "cardId": "c-anat",
      "rating": 3,
      "reviewedAt": "2026-12-10T08:00:00.000Z",
      "scheduledAt": "2026-12-11T08:00:00.000Z",
      "stateBefore": 0,
      "stateAfter": 1,
      "logJson": "{\"rating\":3}"
    },
    {
      "id": "r-2",
      "cardId": "c-span",
      "rating": 1,
      "reviewedAt": "2026-12-12T08:00:00.000Z",
      "scheduledAt": "2026-12-12T08:10:00.000Z",
      "stateBefore": 0,
      "stateAfter": 1,
      "logJson": "{\"rating\":1}"
    },
    {
      "id": "r-3",
      "cardId": "c-anat",
      "rating": 4,
      "reviewedAt": "2026-12-14T08:00:00.000Z",
      "scheduledAt": "2026-12-20T08:00:00.000Z",
      "stateBefore": 1,
      "stateAfter": 2,
      "logJson": "{\"rating\":4}"
    }
  ],
  "cardMedia": [
    {
      "id": "cm-anat",
      "cardId": "c-anat",
      "side": "front",
      "relativePath": "media/a.png",
      "mimeType": "image/png",
      "originalName": "Herz.png",
      "sortOrder": 0
    },
    {
      "id": "cm-span",
      "cardId": "c-span",
      "side": "back",
      "relativePath": "media/b.png",
      "mimeType": "image/png",
      "originalName": "b.png",
      "sortOrder": 0
    }
  ],
  "noteMedia": [
    {
      "id": "nm-anat",
      "noteId": "n-anat",
      "role": "illustration",
      "relativePath": "a.png",
      "mimeType": "image/png",
      "originalName": "Herz.png",
      "sortOrder": 0
    },
    {
      "id": "nm-span",
      "noteId": "n-span",
      "role": "image-occlusion-source",
      "relativePath": "media/b.png",
      "mimeType": "image/png",
      "originalName": "b.png",
      "sortOrder": 0
    }
  ]
})";

BackupExportResult snapshot(const Installation& installation, const std::filesystem::path& target,
                            const std::optional<std::string>& deck_id) {
  return write_backup_snapshot(installation.database.string(), installation.media.string(),
                               installation.covers.string(), target.string(), kExportedAt, deck_id);
}

std::string snapshot_failure(const Installation& installation, const std::filesystem::path& target,
                             const std::optional<std::string>& deck_id) {
  try {
    snapshot(installation, target, deck_id);
  } catch (const CommandError& error) {
    return error.what();
  }
  ADD_FAILURE() << "the snapshot succeeded";
  return {};
}

Json parsed_data(const ArchiveContents& contents) { return Json::parse(contents.bytes.at("data.json")); }

std::vector<std::string> ids(const Json& records) {
  std::vector<std::string> result;
  for (const auto& record : records) result.push_back(record.at("id").get<std::string>());
  return result;
}

TEST(ExportSnapshot, AllDecksGiveTheExactDocumentsAndEachImageOnce) {
  Installation installation;
  fill_collection(installation);
  const auto target = installation.exports / "all.tavori";

  BackupExportResult result = snapshot(installation, target, std::nullopt);

  ArchiveContents contents = read_archive(target);
  EXPECT_EQ(contents.names, (std::vector<std::string>{"manifest.json", "data.json", "media/a.png", "media/b.png",
                                                      "deck-covers/c1.webp"}));
  EXPECT_EQ(contents.bytes["manifest.json"], kAllManifest);
  EXPECT_EQ(contents.bytes["data.json"], kAllData);
  EXPECT_EQ(contents.bytes["media/a.png"], "PNG-a");
  EXPECT_EQ(contents.bytes["media/b.png"], std::string(70'000, 'b'));
  EXPECT_EQ(contents.bytes["deck-covers/c1.webp"], "WEBP-c1");

  EXPECT_EQ(result.target_path, target.string());
  EXPECT_EQ(result.deck_count, 3u);
  EXPECT_EQ(result.note_count, 2u);
  EXPECT_EQ(result.card_count, 3u);
  EXPECT_EQ(result.review_count, 3u);
  // "media/a.png" and "a.png" name one entry; a reader counts entries, not spellings.
  EXPECT_EQ(result.media_count, 3u);
  EXPECT_EQ(folder_listing(installation.exports), std::vector<std::string>{"all.tavori"});
}

TEST(ExportSnapshot, OneDeckHoldsOnlyItsAreaRowsAndImages) {
  struct Case {
    std::string deck;
    std::vector<std::string> areas, notes, cards, reviews, card_media, note_media, entries;
  };
  const Case cases[] = {
      {"d-span",
       {"sa-lang"},
       {"n-span"},
       {"c-span"},
       {"r-2"},
       {"cm-span"},
       {"nm-span"},
       {"manifest.json", "data.json", "media/b.png"}},
      {"d-anat",
       {"sa-med"},
       {"n-anat"},
       {"c-anat"},
       {"r-1", "r-3"},
       {"cm-anat"},
       {"nm-anat"},
       {"manifest.json", "data.json", "media/a.png", "deck-covers/c1.webp"}},
      {"d-loose", {}, {}, {"c-loose"}, {}, {}, {}, {"manifest.json", "data.json"}},
  };
  Installation installation;
  fill_collection(installation);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deck);
    const auto target = installation.exports / (c.deck + ".tavori");
    BackupExportResult result = snapshot(installation, target, c.deck);

    ArchiveContents contents = read_archive(target);
    Json manifest = Json::parse(contents.bytes.at("manifest.json"));
    Json data = parsed_data(contents);
    EXPECT_EQ(manifest.at("scope"), "deck");
    EXPECT_EQ(ids(data.at("subjectAreas")), c.areas);
    EXPECT_EQ(ids(data.at("decks")), std::vector<std::string>{c.deck});
    EXPECT_EQ(ids(data.at("notes")), c.notes);
    EXPECT_EQ(ids(data.at("cards")), c.cards);
    EXPECT_EQ(ids(data.at("reviews")), c.reviews);
    EXPECT_EQ(ids(data.at("cardMedia")), c.card_media);
    EXPECT_EQ(ids(data.at("noteMedia")), c.note_media);
    EXPECT_EQ(contents.names, c.entries);
    EXPECT_EQ(result.media_count, c.entries.size() - 2);
    EXPECT_EQ(manifest.at("counts").at("mediaCount"), c.entries.size() - 2);
    EXPECT_EQ(result.review_count, c.reviews.size());
  }
}

TEST(ExportSnapshot, EmptyDatabaseGivesTwoEntriesAndEmptyArrays) {
  Installation installation;
  const auto target = installation.dir / "empty.tavori";
  snapshot(installation, target, std::nullopt);

  ArchiveContents contents = read_archive(target);
  EXPECT_EQ(contents.names, (std::vector<std::string>{"manifest.json", "data.json"}));
  EXPECT_EQ(contents.bytes["data.json"],
            "{\n  \"subjectAreas\": [],\n  \"decks\": [],\n  \"notes\": [],\n  \"cards\": [],\n  \"reviews\": [],\n"
            "  \"cardMedia\": [],\n  \"noteMedia\": []\n}");
  Json counts = Json::parse(contents.bytes["manifest.json"]).at("counts");
  for (const auto& [key, value] : counts.items()) EXPECT_EQ(value, 0) << key;
}

TEST(ExportSnapshot, FailureKeepsAnExistingTargetAndLeavesNoFileBehind) {
  struct Case {
    const char* name;
    std::optional<std::string> deck;
    std::string setup_sql;
    std::string expected;  // "{media}" stands for the card-media folder
  };
  const Case cases[] = {
      {"unknown deck", "d-none", "", "Das ausgewaehlte Deck wurde nicht gefunden."},
      {"empty deck id", "", "", "Das ausgewaehlte Deck wurde nicht gefunden."},
      {"missing image", std::nullopt, "UPDATE card_media SET relative_path = 'media/gone.png' WHERE id = 'cm-span'",
       "Backup unvollstaendig: Datei fehlt: {media}/gone.png"},
      {"failing read", std::nullopt, "DROP TABLE reviews",
       "Wiederholungen konnten nicht fuer das Backup gelesen werden: no such table: reviews"},
      {"undecodable row", std::nullopt, "UPDATE decks SET name = X'00' WHERE id = 'd-span'",
       "error occurred while decoding column \"name\": mismatched types; type text is not compatible with SQL type "
       "BLOB"},
      {"invalid UTF-8", "d-span", "UPDATE decks SET name = CAST(X'FF' AS TEXT) WHERE id = 'd-span'",
       "error occurred while decoding column \"name\": invalid utf-8 sequence"},
      {"unsafe image path", std::nullopt, "UPDATE card_media SET relative_path = 'media/../x.png' WHERE id = 'cm-span'",
       "Unsicherer Medienpfad im Backup: media/../x.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    fill_collection(installation);
    if (!c.setup_sql.empty()) installation.exec(c.setup_sql);
    const auto target = installation.exports / "backup.tavori";
    write_file(target, "last week's backup");

    std::string expected = c.expected;
    if (auto at = expected.find("{media}"); at != std::string::npos) {
      expected.replace(at, 7, installation.media.string());
    }
    EXPECT_EQ(snapshot_failure(installation, target, c.deck), expected);
    EXPECT_EQ(read_file(target), "last week's backup");
    EXPECT_EQ(folder_listing(installation.exports), std::vector<std::string>{"backup.tavori"});
  }
}

// More images than are read ahead at once, one of them too large to be read ahead: the archive
// holds each in card-image order, and the first image that cannot be read is the one reported.
TEST(ExportSnapshot, ManyImagesAreWrittenInOrderAndTheFirstUnreadableOneIsReported) {
  Installation installation;
  fill_collection(installation);
  std::string rows;
  std::vector<std::string> expected_names = {"manifest.json", "data.json"};
  std::map<std::string, std::string> contents;
  for (int i = 0; i < 60; ++i) {
    std::string name = "many-" + std::to_string(100 + i) + ".png";
    rows += std::string(rows.empty() ? "" : ",") + "('cm-many-" + std::to_string(100 + i) +
            "', 'c-loose', 'front', 'media/" + name + "', 'image/png', 'x.png', " + std::to_string(i) + ")";
    std::string bytes = i == 30 ? std::string(3 * 1024 * 1024, 'L') : "PNG " + std::to_string(i * i);
    write_file(installation.media / name, bytes);
    contents["media/" + name] = bytes;
    expected_names.push_back("media/" + name);
  }
  installation.exec(
      "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES " + rows);
  const auto target = installation.exports / "backup.tavori";
  snapshot(installation, target, std::nullopt);
  ArchiveContents archive = read_archive(target);
  std::vector<std::string> many_names;
  for (const auto& name : archive.names) {
    if (name.starts_with("media/many-")) many_names.push_back(name);
  }
  EXPECT_EQ(many_names, std::vector<std::string>(expected_names.begin() + 2, expected_names.end()));
  for (const auto& [name, bytes] : contents) EXPECT_EQ(archive.bytes[name], bytes) << name;

  for (int i : {141, 107}) {
    std::filesystem::remove(installation.media / ("many-" + std::to_string(i) + ".png"));
    std::filesystem::create_directory(installation.media / ("many-" + std::to_string(i) + ".png"));
  }
  write_file(target, "last week's backup");
  EXPECT_EQ(snapshot_failure(installation, target, std::nullopt),
            "Datei konnte nicht fuer das Backup gelesen werden (" + (installation.media / "many-107.png").string() +
                "): Is a directory");
  EXPECT_EQ(read_file(target), "last week's backup");
  EXPECT_EQ(folder_listing(installation.exports), std::vector<std::string>{"backup.tavori"});
}

TEST(ExportSnapshot, MissingImageWithoutEarlierFileLeavesNoFile) {
  Installation installation;
  fill_collection(installation);
  std::filesystem::remove(installation.covers / "c1.webp");
  const auto target = installation.exports / "new.tavori";

  EXPECT_EQ(snapshot_failure(installation, target, std::nullopt),
            "Backup unvollstaendig: Datei fehlt: " + (installation.covers / "c1.webp").string());
  EXPECT_TRUE(folder_listing(installation.exports).empty());
}

TEST(ExportSnapshot, MissingDatabaseFailsWithTheConnectionMessage) {
  Installation installation;
  const auto database = installation.dir / "nowhere.db";
  try {
    write_backup_snapshot(database.string(), installation.media.string(), installation.covers.string(),
                          (installation.dir / "x.tavori").string(), kExportedAt, std::nullopt);
    ADD_FAILURE() << "the snapshot succeeded";
  } catch (const CommandError& error) {
    EXPECT_EQ(std::string(error.what()), "Datenbankdatei wurde nicht gefunden: " + database.string());
  }
  EXPECT_FALSE(std::filesystem::exists(installation.dir / "x.tavori"));
}

// data.json's size is measured by SQLite before it is written; every kind of escape and value must
// come out at the measured size (the writer checks it), in both scopes.
TEST(ExportSnapshot, TextsWithEveryKindOfEscapeAreMeasuredAsWritten) {
  Installation installation;
  fill_collection(installation);
  installation.exec(
      "UPDATE cards SET front = 'a' || char(1) || char(31) || '\\' || char(8) || char(12) || char(13) || '\"' || "
      "char(127) || 'ü€😀', back = '' WHERE id = 'c-loose'; UPDATE reviews SET rating = -9223372036854775808 "
      "WHERE id = 'r-1'; UPDATE decks SET sort_order = 1234567 WHERE id = 'd-anat'");
  for (const std::optional<std::string>& deck :
       {std::optional<std::string>(), std::optional<std::string>("d-anat"), std::optional<std::string>("d-loose")}) {
    SCOPED_TRACE(deck.value_or("all"));
    const auto target = installation.exports / (deck.value_or("all") + ".tavori");
    snapshot(installation, target, deck);
    const std::string data = read_archive(target).bytes["data.json"];
    if (!deck || *deck == "d-loose") {
      EXPECT_NE(data.find(R"("front": "a\u0001\u001f\\\b\f\r\"ü€😀")"), std::string::npos);
    }
  }
}

// The restore's own validation is the reader that matters: every export must pass it unchanged.
TEST(ExportSnapshot, ExportedArchivesPassTheBackupValidationWithTheSameRecords) {
  Installation installation;
  fill_collection(installation);
  const std::optional<std::string> scopes[] = {std::nullopt, "d-anat", "d-span", "d-loose"};
  for (const auto& deck : scopes) {
    SCOPED_TRACE(deck.value_or("all"));
    const auto target = installation.exports / (deck.value_or("all") + ".tavori");
    BackupExportResult result = snapshot(installation, target, deck);

    ValidatedBackup validated = read_and_validate_backup(target.string());

    db::Connection connection(installation.database.string(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(validated.data, read_backup_data(connection, deck));
    EXPECT_EQ(validated.manifest.scope, deck ? "deck" : "all");
    EXPECT_EQ(validated.manifest.counts.media_count, result.media_count);
  }
}

TEST(ExportSnapshot, LibzipReadsEveryEntryOfAnExportWithMatchingCrc) {
  Installation installation;
  fill_collection(installation);
  const auto target = installation.exports / "all.tavori";
  snapshot(installation, target, std::nullopt);
  ArchiveContents expected = read_archive(target);

  int error = 0;
  zip_t* archive = zip_open(target.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(archive, nullptr) << "libzip error " << error;
  ASSERT_EQ(zip_get_num_entries(archive, 0), static_cast<zip_int64_t>(expected.names.size()));
  for (zip_uint64_t i = 0; i < expected.names.size(); ++i) {
    const std::string& name = expected.names[i];
    SCOPED_TRACE(name);
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive, i, ZIP_FL_ENC_STRICT, &stat), 0);
    EXPECT_EQ(stat.name, name);
    EXPECT_EQ(stat.crc, crc_of(expected.bytes[name]));
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    ASSERT_NE(file, nullptr);
    std::string content(stat.size, '\0');
    EXPECT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(stat.size));
    EXPECT_EQ(zip_fclose(file), 0);
    EXPECT_EQ(content, expected.bytes[name]);
  }
  zip_discard(archive);
}

}  // namespace
}  // namespace tz::backup

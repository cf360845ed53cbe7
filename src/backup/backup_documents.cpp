#include "backup/backup_documents.h"

#include <string_view>

#include "backup/json_pretty_writer.h"

namespace tz::backup {
namespace {

template <class Value>
void member(PrettyJsonWriter& json, std::string_view key, const Value& value) {
  json.key(key);
  json.value(value);
}

void write_record(PrettyJsonWriter& json, const BackupCounts& counts) {
  json.begin_object();
  member(json, "subjectAreaCount", counts.subjectAreaCount);
  member(json, "deckCount", counts.deckCount);
  member(json, "noteCount", counts.noteCount);
  member(json, "cardCount", counts.cardCount);
  member(json, "reviewCount", counts.reviewCount);
  member(json, "mediaCount", counts.mediaCount);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupSubjectArea& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "name", record.name);
  member(json, "sortOrder", record.sortOrder);
  member(json, "createdAt", record.createdAt);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupDeck& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "name", record.name);
  member(json, "description", record.description);
  member(json, "createdAt", record.createdAt);
  member(json, "subjectAreaId", record.subjectAreaId);
  member(json, "sortOrder", record.sortOrder);
  member(json, "coverPath", record.coverPath);
  member(json, "coverMimeType", record.coverMimeType);
  member(json, "coverOriginalName", record.coverOriginalName);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupNote& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "deckId", record.deckId);
  member(json, "cardType", record.cardType);
  member(json, "contentJson", record.contentJson);
  member(json, "createdAt", record.createdAt);
  member(json, "updatedAt", record.updatedAt);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupCard& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "deckId", record.deckId);
  member(json, "front", record.front);
  member(json, "back", record.back);
  member(json, "createdAt", record.createdAt);
  member(json, "fsrsState", record.fsrsState);
  member(json, "nextReviewAt", record.nextReviewAt);
  member(json, "lastReviewAt", record.lastReviewAt);
  member(json, "noteId", record.noteId);
  member(json, "templateKey", record.templateKey);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupReview& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "cardId", record.cardId);
  member(json, "rating", record.rating);
  member(json, "reviewedAt", record.reviewedAt);
  member(json, "scheduledAt", record.scheduledAt);
  member(json, "stateBefore", record.stateBefore);
  member(json, "stateAfter", record.stateAfter);
  member(json, "logJson", record.logJson);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupCardMedia& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "cardId", record.cardId);
  member(json, "side", record.side);
  member(json, "relativePath", record.relativePath);
  member(json, "mimeType", record.mimeType);
  member(json, "originalName", record.originalName);
  member(json, "sortOrder", record.sortOrder);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupNoteMedia& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "noteId", record.noteId);
  member(json, "role", record.role);
  member(json, "relativePath", record.relativePath);
  member(json, "mimeType", record.mimeType);
  member(json, "originalName", record.originalName);
  member(json, "sortOrder", record.sortOrder);
  json.end_object();
}

template <class Record>
void write_list(PrettyJsonWriter& json, std::string_view key, const std::vector<Record>& records) {
  json.key(key);
  json.begin_array();
  for (const auto& record : records) write_record(json, record);
  json.end_array();
}

// Room for the usual document, so the text is not copied again and again while it grows; pages
// reserved but never written cost no memory.
template <class Record>
std::size_t estimated_size(const std::vector<Record>& records) {
  constexpr std::size_t kPerRecordLayout = 400;
  return records.size() * (sizeof(Record) + kPerRecordLayout);
}

}  // namespace

std::string serialize_manifest(const BackupManifestFile& manifest) {
  std::string out;
  PrettyJsonWriter json(out);
  json.begin_object();
  member(json, "format", manifest.format);
  member(json, "version", static_cast<std::uint64_t>(manifest.version));
  member(json, "appVersion", manifest.appVersion);
  member(json, "exportedAt", manifest.exportedAt);
  member(json, "scope", manifest.scope);
  member(json, "includesLearningProgress", manifest.includesLearningProgress);
  json.key("counts");
  write_record(json, manifest.counts);
  json.end_object();
  return out;
}

std::string serialize_data(const BackupData& data) {
  std::string out;
  out.reserve(estimated_size(data.subjectAreas) + estimated_size(data.decks) + estimated_size(data.notes) +
              estimated_size(data.cards) + estimated_size(data.reviews) + estimated_size(data.cardMedia) +
              estimated_size(data.noteMedia));
  PrettyJsonWriter json(out);
  json.begin_object();
  write_list(json, "subjectAreas", data.subjectAreas);
  write_list(json, "decks", data.decks);
  write_list(json, "notes", data.notes);
  write_list(json, "cards", data.cards);
  write_list(json, "reviews", data.reviews);
  write_list(json, "cardMedia", data.cardMedia);
  write_list(json, "noteMedia", data.noteMedia);
  json.end_object();
  return out;
}

}  // namespace tz::backup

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
  member(json, "subjectAreaCount", counts.subject_area_count);
  member(json, "deckCount", counts.deck_count);
  member(json, "noteCount", counts.note_count);
  member(json, "cardCount", counts.card_count);
  member(json, "reviewCount", counts.review_count);
  member(json, "mediaCount", counts.media_count);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupSubjectArea& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "name", record.name);
  member(json, "sortOrder", record.sort_order);
  member(json, "createdAt", record.created_at);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupDeck& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "name", record.name);
  member(json, "description", record.description);
  member(json, "createdAt", record.created_at);
  member(json, "subjectAreaId", record.subject_area_id);
  member(json, "sortOrder", record.sort_order);
  member(json, "coverPath", record.cover_path);
  member(json, "coverMimeType", record.cover_mime_type);
  member(json, "coverOriginalName", record.cover_original_name);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupNote& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "deckId", record.deck_id);
  member(json, "cardType", record.card_type);
  member(json, "contentJson", record.content_json);
  member(json, "createdAt", record.created_at);
  member(json, "updatedAt", record.updated_at);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupCard& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "deckId", record.deck_id);
  member(json, "front", record.front);
  member(json, "back", record.back);
  member(json, "createdAt", record.created_at);
  member(json, "fsrsState", record.fsrs_state);
  member(json, "nextReviewAt", record.next_review_at);
  member(json, "lastReviewAt", record.last_review_at);
  member(json, "noteId", record.note_id);
  member(json, "templateKey", record.template_key);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupReview& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "cardId", record.card_id);
  member(json, "rating", record.rating);
  member(json, "reviewedAt", record.reviewed_at);
  member(json, "scheduledAt", record.scheduled_at);
  member(json, "stateBefore", record.state_before);
  member(json, "stateAfter", record.state_after);
  member(json, "logJson", record.log_json);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupCardMedia& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "cardId", record.card_id);
  member(json, "side", record.side);
  member(json, "relativePath", record.relative_path);
  member(json, "mimeType", record.mime_type);
  member(json, "originalName", record.original_name);
  member(json, "sortOrder", record.sort_order);
  json.end_object();
}

void write_record(PrettyJsonWriter& json, const BackupNoteMedia& record) {
  json.begin_object();
  member(json, "id", record.id);
  member(json, "noteId", record.note_id);
  member(json, "role", record.role);
  member(json, "relativePath", record.relative_path);
  member(json, "mimeType", record.mime_type);
  member(json, "originalName", record.original_name);
  member(json, "sortOrder", record.sort_order);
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
  member(json, "appVersion", manifest.app_version);
  member(json, "exportedAt", manifest.exported_at);
  member(json, "scope", manifest.scope);
  member(json, "includesLearningProgress", manifest.includes_learning_progress);
  json.key("counts");
  write_record(json, manifest.counts);
  json.end_object();
  return out;
}

std::string serialize_data(const BackupData& data) {
  std::string out;
  out.reserve(estimated_size(data.subject_areas) + estimated_size(data.decks) + estimated_size(data.notes) +
              estimated_size(data.cards) + estimated_size(data.reviews) + estimated_size(data.card_media) +
              estimated_size(data.note_media));
  PrettyJsonWriter json(out);
  json.begin_object();
  write_list(json, "subjectAreas", data.subject_areas);
  write_list(json, "decks", data.decks);
  write_list(json, "notes", data.notes);
  write_list(json, "cards", data.cards);
  write_list(json, "reviews", data.reviews);
  write_list(json, "cardMedia", data.card_media);
  write_list(json, "noteMedia", data.note_media);
  json.end_object();
  return out;
}

}  // namespace tz::backup

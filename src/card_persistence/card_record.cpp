/*
 * Turns the variants of a newly created note into the records that a create command answers, and
 * turns those records into JSON. A single record becomes an object, and a list of records becomes
 * an array.
 */
#include "card_persistence/card_record.h"

#include "common/unicode_trim.h"

namespace tz::card_persistence {

// The variants are taken by value so that each card id and template key can be moved into its
// record instead of copied. The note id, the deck id and the creation time are copied into every
// record.
std::vector<CardRecord> build_card_records(std::vector<CardVariant> variants, const std::string& note_id,
                                           const std::string& deck_id, const std::string& created_at) {
  std::vector<CardRecord> records;
  records.reserve(variants.size());
  for (auto& variant : variants) {
    // Front and back are trimmed here as well, so a record shows exactly the text that is stored,
    // even when the caller passes untrimmed variants.
    records.push_back({std::move(variant.card_id), note_id, deck_id, std::move(variant.template_key),
                       trim(variant.front), trim(variant.back), created_at});
  }
  return records;
}

Json card_record_json(const CardRecord& record) {
  Json json = Json::object();
  json["id"] = record.id;
  json["noteId"] = record.note_id;
  json["deckId"] = record.deck_id;
  // The key is written only when the optional holds a value, so an absent template key leaves the
  // key out of the object rather than writing null.
  if (record.template_key) json["templateKey"] = *record.template_key;
  json["front"] = record.front;
  json["back"] = record.back;
  json["createdAt"] = record.created_at;
  return json;
}

Json card_records_json(const std::vector<CardRecord>& records) {
  Json json = Json::array();
  // Records keep their input order, so the answer's array lists the cards in the order in which
  // the variants were sent.
  for (const auto& record : records) json.push_back(card_record_json(record));
  return json;
}

}  // namespace tz::card_persistence

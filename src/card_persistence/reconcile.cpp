/*
 * Brings a note's stored cards in line with the variants sent for it, matching them by template
 * key. The existing cards are first indexed by key and the sent keys collected. Then each variant
 * either updates a card or inserts one. A second pass deletes the cards whose keys were not sent,
 * as ReconcileRules.unsent decides.
 */
#include "card_persistence/reconcile.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "card_persistence/note_rows.h"

namespace tz::card_persistence {
namespace {

// Template key to card id; a later card with the same key replaces the earlier one.
std::unordered_map<std::string_view, std::string_view> map_cards_by_key(const std::vector<ExistingCard>& existing) {
  std::unordered_map<std::string_view, std::string_view> by_key;
  by_key.reserve(existing.size());
  for (const auto& card : existing) by_key.insert_or_assign(card.template_key, card.id);
  return by_key;
}

std::unordered_set<std::string_view> collect_template_keys(const std::vector<CardVariant>& variants) {
  std::unordered_set<std::string_view> keys;
  keys.reserve(variants.size());
  for (const auto& variant : variants) keys.insert(variant.template_key);
  return keys;
}

}  // namespace

void reconcile_note_cards(db::Connection& connection, const std::vector<ExistingCard>& existing,
                          const std::vector<CardVariant>& variants, const ReconcileRules& rules) {
  const auto by_key = map_cards_by_key(existing);
  const auto sent_keys = collect_template_keys(variants);

  auto update = connection.prepare("UPDATE cards SET front = ?1, back = ?2 WHERE id = ?3");
  CardInsert insert(connection);
  // Example: existing keys a and b, sent keys a and c. The card for a gets new texts, c is
  // inserted with the variant's card id, and the card for b is deleted below.
  for (const auto& variant : variants) {
    auto mapped = by_key.find(variant.template_key);
    if (mapped != by_key.end()) {
      update.reset();
      update.bind(1, variant.front).bind(2, variant.back).bind(3, mapped->second).run();
    } else {
      insert.run({variant.card_id, rules.deck_id, variant.front, variant.back, rules.new_card_created_at, rules.note_id,
                  variant.template_key});
    }
  }

  auto remove = connection.prepare("DELETE FROM cards WHERE id = ?1");
  for (const auto& card : existing) {
    if (sent_keys.contains(card.template_key)) continue;
    // With delete_mapped_card, of two cards sharing an unsent key only the one by_key kept (the
    // later in existing) is removed. at() finds every existing key.
    if (rules.unsent == UnsentCards::delete_mapped_card && by_key.at(card.template_key) != card.id) continue;
    remove.reset();
    remove.bind(1, card.id).run();
  }
}

}  // namespace tz::card_persistence

/*
 * Checks the variant lists of cloze, image occlusion and reverse notes, and the stored sizes of
 * card texts and note content. Cloze and mask lists share one generic walk whose rules differ only
 * in messages, key prefix and whether a front is needed. Reverse has its own fixed-pair check. The
 * size checks throw CommandError instead of returning a message.
 */
#include "card_persistence/validation.h"

#include <set>
#include <string_view>
#include <unordered_set>

#include "common/command_error.h"
#include "common/unicode_trim.h"
#include "database/value_length_limit.h"

namespace tz::card_persistence {
namespace {

// The cloze and mask lists share one shape: a prefix on every key, non-blank texts, unique keys.
struct PrefixedListRules {
  std::string_view empty_message;
  std::string_view key_prefix;
  std::string_view invalid_key_message;
  bool front_required;
  std::string_view blank_message;
  std::string_view duplicate_key_message;
};

template <class Variant>
std::optional<std::string> validate_prefixed_list(const std::vector<Variant>& variants,
                                                  const PrefixedListRules& rules) {
  // An empty list fails first. Otherwise each variant is checked in order (key prefix, then blank
  // texts, then duplicates), and the first failure returns.
  if (variants.empty()) return std::string(rules.empty_message);
  std::unordered_set<std::string_view> seen;
  seen.reserve(variants.size());
  for (const auto& variant : variants) {
    if (!variant.template_key.starts_with(rules.key_prefix)) {
      return std::string(rules.invalid_key_message) + variant.template_key;
    }
    if ((rules.front_required && is_blank(variant.front)) || is_blank(variant.back)) {
      return std::string(rules.blank_message);
    }
    // Example: keys cloze:c1, cloze:c2, cloze:c1. The third insert finds the key already seen, and
    // the message ends with cloze:c1.
    if (!seen.insert(variant.template_key).second) {
      return std::string(rules.duplicate_key_message) + variant.template_key;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> validate_cloze_variants(const std::vector<ClozeVariantInput>& variants) {
  return validate_prefixed_list(variants, {
                                              "Lückentext benötigt mindestens eine Lernkarte.",
                                              "cloze:c",
                                              "Ungültiger Cloze-Template-Key: ",
                                              true,
                                              "Cloze-Frage und -Antwort dürfen nicht leer sein.",
                                              "Doppelter Cloze-Template-Key: ",
                                          });
}

std::optional<std::string> validate_image_occlusion_variants(const std::vector<ImageOcclusionVariantInput>& variants) {
  // Masks need only a non-blank back; their front may be blank.
  return validate_prefixed_list(variants, {
                                              "Bild verdecken benötigt mindestens eine Maske.",
                                              "mask:",
                                              "Ungültiger Masken-Template-Key: ",
                                              false,
                                              "Jede Maske benötigt eine Bezeichnung.",
                                              "Doppelter Masken-Template-Key: ",
                                          });
}

std::optional<std::string> validate_reverse_variants(const std::vector<ReverseVariantInput>& variants) {
  if (variants.size() != 2) return "Beidseitig benoetigt genau zwei Lernkarten.";
  // Two variants whose keys equal the fixed pair as a set pass in either order. A duplicated key
  // collapses the set to one element and fails.
  const std::set<std::string_view> keys{variants[0].template_key, variants[1].template_key};
  if (keys != std::set<std::string_view>{"reverse:a-to-b", "reverse:b-to-a"}) return "Ungueltige Beidseitig-Varianten.";
  for (const auto& variant : variants) {
    if (is_blank(variant.front) || is_blank(variant.back)) return "Beide Seiten muessen Inhalt enthalten.";
  }
  return std::nullopt;
}

void refuse_oversize_texts(std::string_view content_json, std::initializer_list<std::string_view> card_texts) {
  for (std::string_view text : card_texts) {
    // Card texts are checked against the card limit first, then the content against the general
    // value limit; the first value over its limit throws.
    if (text.size() > db::kMaxCardTextLength) {
      throw CommandError("Der Kartentext ist zu lang (mehr als " + std::to_string(kMaxCardTextMebibytes) + " MiB).");
    }
  }
  if (content_json.size() > db::kMaxValueLength) {
    throw CommandError("Der Notizinhalt ist zu lang (mehr als " + std::to_string(kMaxValueMebibytes) + " MiB).");
  }
}

}  // namespace tz::card_persistence

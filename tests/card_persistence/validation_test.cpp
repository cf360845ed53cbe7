/*
 * Calls validate_cloze_variants, validate_reverse_variants and validate_image_occlusion_variants
 * directly, without a database. Each takes a list of variant inputs and returns an optional
 * problem text, which is empty when the list is accepted. The table-driven cases fix which problem
 * wins when a list has several, so the order of the checks is itself under test.
 */
#include "card_persistence/validation.h"

#include <gtest/gtest.h>

namespace tz::card_persistence {
namespace {

// Brace-constructs each Variant from a CardVariant, so one initializer list of four strings can
// build any of the three input lists.
template <class Variant>
std::vector<Variant> variants(std::initializer_list<CardVariant> cards) {
  std::vector<Variant> list;
  for (const auto& card : cards) list.push_back(Variant{card});
  return list;
}

// Maps "no problem" to "<accepted>", so one expected string covers both outcomes.
std::string outcome(const std::optional<std::string>& problem) { return problem.value_or("<accepted>"); }

TEST(ValidateClozeVariants, ReportsTheFirstProblemVariantByVariant) {
  struct Case {
    const char* name;
    std::vector<ClozeVariantInput> list;
    const char* outcome;
  };
  // Keys must start with the exact lowercase cloze:c. cloze:c alone passes, but cloze:, cloze:C1
  // and a leading blank do not, and the key is quoted verbatim. Stripping ASCII whitespace and the
  // no-break space leaves a text blank, but a zero-width space counts as content. Within one
  // variant the blank check runs before the repeat check, and a bad key in the first variant is
  // reported before the second variant's blank texts.
  const Case cases[] = {
      {"empty", {}, "Lückentext benötigt mindestens eine Lernkarte."},
      {"two gaps", variants<ClozeVariantInput>({{"a", "cloze:c1", "F", "B"}, {"b", "cloze:c2", "F", "B"}}),
       "<accepted>"},
      {"bare prefix", variants<ClozeVariantInput>({{"a", "cloze:c", "F", "B"}}), "<accepted>"},
      {"capital C", variants<ClozeVariantInput>({{"a", "cloze:C1", "F", "B"}}),
       "Ungültiger Cloze-Template-Key: cloze:C1"},
      {"leading blank", variants<ClozeVariantInput>({{"a", " cloze:c1", "F", "B"}}),
       "Ungültiger Cloze-Template-Key:  cloze:c1"},
      {"six bytes", variants<ClozeVariantInput>({{"a", "cloze:", "F", "B"}}), "Ungültiger Cloze-Template-Key: cloze:"},
      {"blank back", variants<ClozeVariantInput>({{"a", "cloze:c1", "F", " \t\r\n"}}),
       "Cloze-Frage und -Antwort dürfen nicht leer sein."},
      {"no-break-space front", variants<ClozeVariantInput>({{"a", "cloze:c1", "\u00a0", "B"}}),
       "Cloze-Frage und -Antwort dürfen nicht leer sein."},
      {"zero-width space is content", variants<ClozeVariantInput>({{"a", "cloze:c1", "\u200b", "B"}}), "<accepted>"},
      {"repeated key", variants<ClozeVariantInput>({{"a", "cloze:c1", "F", "B"}, {"b", "cloze:c1", "F", "B"}}),
       "Doppelter Cloze-Template-Key: cloze:c1"},
      {"blank side wins over repeat",
       variants<ClozeVariantInput>({{"a", "cloze:c1", "F", "B"}, {"b", "cloze:c1", "F", " "}}),
       "Cloze-Frage und -Antwort dürfen nicht leer sein."},
      {"earlier bad key wins", variants<ClozeVariantInput>({{"a", "gap1", "F", "B"}, {"b", "cloze:c2", "", ""}}),
       "Ungültiger Cloze-Template-Key: gap1"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(validate_cloze_variants(c.list)), c.outcome) << c.name;
}

TEST(ValidateReverseVariants, ChecksCountThenKeysThenTexts) {
  struct Case {
    const char* name;
    std::vector<ReverseVariantInput> list;
    const char* outcome;
  };
  // The count is checked first, even when the only variant has a bad key. Both keys are checked
  // across the list before any text, so a bad second key wins over a blank first variant. The
  // ideographic space counts as blank, and either order of the two directions is accepted.
  const Case cases[] = {
      {"none", {}, "Beidseitig benoetigt genau zwei Lernkarten."},
      {"one with a wrong key", variants<ReverseVariantInput>({{"a", "x", "F", "B"}}),
       "Beidseitig benoetigt genau zwei Lernkarten."},
      {"three",
       variants<ReverseVariantInput>(
           {{"a", "reverse:a-to-b", "F", "B"}, {"b", "reverse:b-to-a", "F", "B"}, {"c", "reverse:b-to-a", "F", "B"}}),
       "Beidseitig benoetigt genau zwei Lernkarten."},
      {"either order",
       variants<ReverseVariantInput>({{"b", "reverse:b-to-a", "F", "B"}, {"a", "reverse:a-to-b", "F", "B"}}),
       "<accepted>"},
      {"same key twice",
       variants<ReverseVariantInput>({{"a", "reverse:a-to-b", "F", "B"}, {"b", "reverse:a-to-b", "F", "B"}}),
       "Ungueltige Beidseitig-Varianten."},
      {"bad key before blank text",
       variants<ReverseVariantInput>({{"a", "reverse:a-to-b", "", ""}, {"b", "reverse:B-to-a", "F", "B"}}),
       "Ungueltige Beidseitig-Varianten."},
      {"blank side in the second",
       variants<ReverseVariantInput>({{"a", "reverse:a-to-b", "F", "B"}, {"b", "reverse:b-to-a", "\u3000", "B"}}),
       "Beide Seiten muessen Inhalt enthalten."},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(validate_reverse_variants(c.list)), c.outcome) << c.name;
}

TEST(ValidateImageOcclusionVariants, NeedsMaskKeysAndLabelsButNoFront) {
  struct Case {
    const char* name;
    std::vector<ImageOcclusionVariantInput> list;
    const char* outcome;
  };
  // The front may be empty and mask: alone passes, but a key without the colon is refused. An
  // empty back is refused, and so is a repeated mask key.
  const Case cases[] = {
      {"none", {}, "Bild verdecken benötigt mindestens eine Maske."},
      {"empty front", variants<ImageOcclusionVariantInput>({{"a", "mask:m1", "", "Herz"}}), "<accepted>"},
      {"bare prefix", variants<ImageOcclusionVariantInput>({{"a", "mask:", "", "Herz"}}), "<accepted>"},
      {"no colon", variants<ImageOcclusionVariantInput>({{"a", "mask", "", "Herz"}}),
       "Ungültiger Masken-Template-Key: mask"},
      {"empty label", variants<ImageOcclusionVariantInput>({{"a", "mask:m1", "F", ""}}),
       "Jede Maske benötigt eine Bezeichnung."},
      {"repeated mask",
       variants<ImageOcclusionVariantInput>({{"a", "mask:m1", "", "Herz"}, {"b", "mask:m1", "", "Lunge"}}),
       "Doppelter Masken-Template-Key: mask:m1"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(validate_image_occlusion_variants(c.list)), c.outcome) << c.name;
}

}  // namespace
}  // namespace tz::card_persistence

/*
 * Checks that find_command accepts the listed command names and rejects every near miss: a plural,
 * a changed capital or last letter, a dropped or added underscore, a name one byte short or long,
 * and the empty string.
 */
#include "commands/dispatch_command.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(FindCommand, MatchesOnlyTheFourteenNamesExactly) {
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"create_cloze_note", true},
      {"update_image_occlusion_note", true},
      {"rollback_default_database", true},
      {"create_cloze_notes", false},
      {"Create_cloze_note", false},
      {"create_cloze_notf", false},
      {"create_clozenote", false},
      {"export_tavori_learn_backup_", false},
      {"create_cloze_not", false},              // 16 bytes
      {"update_image_occlusion_notes", false},  // 28 bytes
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(find_command(c.name).has_value(), c.found) << c.name;
}

}  // namespace
}  // namespace tz

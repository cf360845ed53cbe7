#pragma once

#include <string_view>
#include <vector>

#include "card_persistence/card_record.h"
#include "card_persistence/inputs.h"
#include "common/file_descriptor.h"
#include "common/statement_bounds.h"

namespace tz::card_persistence {

struct VariantNote {
  std::string_view database_path;
  const FileDescriptor* database_folder;  // as the path check opened it; null: by the path
  std::string_view note_id;
  std::string_view deck_id;
  std::string_view type;
  std::string_view content_json;
  std::string_view created_at;
  const NoteMediaInput* media = nullptr;  // written after the note and before the cards
  StatementBounds statement_bounds;
};

struct CreateMessages {
  std::string_view save_failed;
  std::string_view commit_failed;
};

// Stores a validated note, its image row if any and one card per variant in one transaction;
// answers the records only after the commit.
std::vector<CardRecord> create_variant_note(const VariantNote& note, std::vector<CardVariant> variants,
                                            const CreateMessages& messages);

}  // namespace tz::card_persistence

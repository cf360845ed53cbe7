#pragma once

#include <memory>
#include <string>

#include "card_persistence/card_record.h"
#include "common/file_descriptor.h"
#include "common/statement_bounds.h"

namespace tz::card_persistence {

struct CreateSingleCardNote {
  std::string database_path;
  std::string card_id;
  std::string note_id;
  std::string deck_id;
  std::string card_type;
  std::string template_key;
  std::string content_json;
  std::string front;
  std::string back;
  std::string created_at;
  StatementBounds statement_bounds;
  std::shared_ptr<const FileDescriptor> database_folder;  // as the path check opened it; null: by the path
};

struct UpdateSingleCardNote {
  std::string database_path;
  std::string card_id;
  std::string fallback_note_id;
  std::string card_type;
  std::string template_key;
  std::string content_json;
  std::string front;
  std::string back;
  std::string updated_at;
  StatementBounds statement_bounds;
  std::shared_ptr<const FileDescriptor> database_folder;  // as the path check opened it; null: by the path
};

// Notes of the card types that make exactly one card. Failures throw CommandError.
CardRecord create_single_card_note(const CreateSingleCardNote& request);
void update_single_card_note(const UpdateSingleCardNote& request);

}  // namespace tz::card_persistence

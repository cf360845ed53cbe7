#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card_persistence/inputs.h"
#include "common/file_descriptor.h"
#include "common/statement_bounds.h"

namespace tz::card_persistence {

// Arguments of the commands that write a note with one card per variant.
template <class Variant>
struct CreateVariantNote {
  std::string database_path;
  std::string note_id;
  std::string deck_id;
  std::string content_json;
  std::vector<Variant> variants;
  std::string created_at;
  StatementBounds statement_bounds;
  std::shared_ptr<const FileDescriptor> database_folder;  // as the path check opened it; null: by the path
};

template <class Variant>
struct UpdateVariantNote {
  std::string database_path;
  std::string card_id;  // any card of the note: the one the user edited
  std::string content_json;
  std::vector<Variant> variants;
  std::string updated_at;
  StatementBounds statement_bounds;
  std::shared_ptr<const FileDescriptor> database_folder;  // as the path check opened it; null: by the path
};

struct CreateImageOcclusionNote {
  std::string database_path;
  std::string note_id;
  std::string deck_id;
  std::string content_json;
  NoteMediaInput asset;
  std::vector<ImageOcclusionVariantInput> variants;
  std::string created_at;
  StatementBounds statement_bounds;
  std::shared_ptr<const FileDescriptor> database_folder;  // as the path check opened it; null: by the path
};

struct UpdateImageOcclusionNote {
  std::string database_path;
  std::string card_id;
  std::string content_json;
  std::optional<NoteMediaInput> replacement_asset;
  std::vector<ImageOcclusionVariantInput> variants;
  std::string updated_at;
  StatementBounds statement_bounds;
  std::shared_ptr<const FileDescriptor> database_folder;  // as the path check opened it; null: by the path
};

}  // namespace tz::card_persistence

#include "backup/opened_image_folders.h"

namespace tz::backup {
namespace {

// The policy opens the folder that holds the path whenever it checked it.
const FileDescriptor* checked(const OpenedPath& folder) { return folder.folder.valid() ? &folder.entry : nullptr; }

}  // namespace

OpenedImageFolders opened_image_folders(const OpenedPath& card_media, const OpenedPath& deck_covers) {
  return {checked(card_media), checked(deck_covers)};
}

}  // namespace tz::backup

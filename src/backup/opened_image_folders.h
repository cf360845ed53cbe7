#pragma once

#include "common/file_descriptor.h"
#include "ipc/path_policy.h"

namespace tz::backup {

// The image folders a backup reads, as the path check opened them (O_PATH): every image is opened
// beneath its folder's descriptor, so a folder swapped for a link after the check leads nowhere
// else. A null one is opened once by its path; an invalid one is not there.
struct OpenedImageFolders {
  const FileDescriptor* card_media = nullptr;
  const FileDescriptor* deck_covers = nullptr;
};

// The folders a path policy opened; a path no policy checked is opened by its path.
OpenedImageFolders opened_image_folders(const OpenedPath& card_media, const OpenedPath& deck_covers);

}  // namespace tz::backup

export const ACCEPTED_IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/webp'] as const;
export const IMAGE_PICKER_ACCEPT = ACCEPTED_IMAGE_TYPES.join(',');

/** Files of other types are dropped without a word; size is checked when the images are stored. */
export function acceptedImageFiles(files: Iterable<File>): File[] {
  return Array.from(files).filter((file) => (ACCEPTED_IMAGE_TYPES as readonly string[]).includes(file.type));
}

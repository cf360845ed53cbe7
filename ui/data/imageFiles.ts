import { translateText } from '../i18n';
import { fs, logLabel, path } from '../platform';
import {
  CARD_MEDIA_FOLDER,
  DECK_COVER_FOLDER,
  resolveDataLocations,
  resolveMediaPath,
  type DataLocations,
} from './dataLocations';
import { assertSafeRelativeImagePath } from './imagePath';

export type ImageFolder = typeof CARD_MEDIA_FOLDER | typeof DECK_COVER_FOLDER;

// Judged by the declared type, not by the bytes.
const IMAGE_EXTENSIONS: Readonly<Record<string, string>> = Object.freeze({
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/webp': 'webp',
});

export const MAX_IMAGE_BYTES = 10 * 1024 * 1024;

export interface StoredImage {
  relativePath: string;
  mimeType: string;
  originalName: string;
}

function imageExtension(mimeType: string): string | undefined {
  return Object.hasOwn(IMAGE_EXTENSIONS, mimeType) ? IMAGE_EXTENSIONS[mimeType] : undefined;
}

export function validateImageFile(file: File): void {
  if (imageExtension(file.type) === undefined) throw new Error(translateText('imageValidation.unsupportedType'));
  if (file.size > MAX_IMAGE_BYTES) throw new Error(translateText('imageValidation.tooLarge'));
}

export async function storeImageFile(file: File, folder: ImageFolder): Promise<StoredImage> {
  validateImageFile(file);
  const locations = await resolveDataLocations();
  const name = `${crypto.randomUUID()}.${imageExtension(file.type)}`;
  const relativePath = `${folder}/${name}`;
  const bytes = new Uint8Array(await file.arrayBuffer());

  if (locations.mode === 'custom' && locations.rootPath !== null) {
    const dir = await path.join(locations.rootPath, folder);
    await fs.mkdir(dir, { recursive: true });
    await fs.writeFile(await path.join(dir, name), bytes);
  } else {
    await fs.mkdir(folder, { baseDir: 'appLocalData', recursive: true });
    await fs.writeFile(relativePath, bytes, { baseDir: 'appLocalData' });
  }
  return { relativePath, mimeType: file.type, originalName: file.name };
}

export async function storeCardImage(file: File): Promise<{ relativePath: string; mimeType: string }> {
  const { relativePath, mimeType } = await storeImageFile(file, CARD_MEDIA_FOLDER);
  return { relativePath, mimeType };
}

export async function readImageFile(relativePath: string): Promise<Uint8Array> {
  assertSafeRelativeImagePath(relativePath);
  const target = await resolveMediaPath(relativePath);
  return target.custom ? fs.readFile(target.path) : fs.readFile(target.path, { baseDir: 'appLocalData' });
}

async function removeAt(locations: DataLocations, relativePath: string): Promise<void> {
  try {
    assertSafeRelativeImagePath(relativePath);
    if (locations.mode === 'custom' && locations.rootPath !== null) {
      await fs.remove(await path.join(locations.rootPath, relativePath));
    } else {
      await fs.remove(relativePath, { baseDir: 'appLocalData' });
    }
  } catch (error) {
    console.warn(logLabel('Image file could not be removed:'), relativePath, error);
  }
}

// Never fails: a file that stays behind costs only disk space.
export async function removeImageFile(relativePath: string): Promise<void> {
  await removeImageFiles([relativePath]);
}

/**
 * Removes the files one after another, with the data locations read once; never fails, like one removal.
 * Side by side they took longer: each removal waits for the folder to be written through.
 */
export async function removeImageFiles(relativePaths: readonly string[]): Promise<void> {
  if (relativePaths.length === 0) return;
  let locations: DataLocations;
  try {
    locations = await resolveDataLocations();
  } catch (error) {
    console.warn(logLabel('Image files could not be removed:'), relativePaths, error);
    return;
  }
  for (const relativePath of relativePaths) await removeAt(locations, relativePath);
}

export const removeCardImage = removeImageFile;

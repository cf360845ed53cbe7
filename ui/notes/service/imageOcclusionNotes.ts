import { removeCardImage, storeCardImage } from '../../data/imageFiles';
import { type ImageOcclusionContent, deriveImageOcclusionVariants, parseImageOcclusionContent } from '../content/imageOcclusion';
import type { CreatedNote } from './createdNote';
import {
  type CardVariant,
  type NoteMediaInput,
  createImageOcclusionNoteCommand,
  newId,
  nowIso,
  updateImageOcclusionNoteCommand,
  withFreshCardIds,
} from './noteCommands';

export const IMAGE_OCCLUSION_SOURCE_ROLE = 'image-occlusion-source';

/** A stored source image and the way to take it back when the note that would name it is not saved. */
export interface StoredImageOcclusionAsset {
  asset: NoteMediaInput;
  cleanUp: () => Promise<void>;
}

export function buildImageOcclusionVariants(content: ImageOcclusionContent): CardVariant[] {
  const variants = deriveImageOcclusionVariants(content);
  if (variants.length === 0) throw new Error('Image occlusion requires at least one mask.');
  return withFreshCardIds(variants);
}

export async function storeImageOcclusionAsset(file: File): Promise<StoredImageOcclusionAsset> {
  const { relativePath, mimeType } = await storeCardImage(file);
  return {
    asset: { id: newId(), role: IMAGE_OCCLUSION_SOURCE_ROLE, relativePath, mimeType, originalName: file.name, sortOrder: 0 },
    cleanUp: () => removeCardImage(relativePath),
  };
}

/** The image is stored before the note that names it and removed again when the note is not saved. */
export async function createImageOcclusionNote(
  deckId: string,
  contentJson: string,
  file: File | null,
): Promise<CreatedNote<ImageOcclusionContent>> {
  if (!file) throw new Error('Image occlusion requires an image.');
  const stored = await storeImageOcclusionAsset(file);
  try {
    const content = { ...parseImageOcclusionContent(contentJson), imageAssetId: stored.asset.id };
    const variants = buildImageOcclusionVariants(content);
    const records = await createImageOcclusionNoteCommand({
      noteId: newId(),
      deckId,
      contentJson: JSON.stringify(content),
      asset: stored.asset,
      variants,
      createdAt: nowIso(),
    });
    return { records, content };
  } catch (error) {
    await stored.cleanUp();
    throw error;
  }
}

/** Without a picked file the note keeps its image; with one, the replaced file goes once the host let it go. */
export async function updateImageOcclusionNote(cardId: string, contentJson: string, file: File | null): Promise<void> {
  const parsed = parseImageOcclusionContent(contentJson);
  const stored = file ? await storeImageOcclusionAsset(file) : null;
  const content = stored ? { ...parsed, imageAssetId: stored.asset.id } : parsed;
  if (content.imageAssetId.trim() === '') {
    await stored?.cleanUp();
    throw new Error('Image occlusion requires an image.');
  }
  let replacedPath: string | null;
  try {
    replacedPath = await updateImageOcclusionNoteCommand({
      cardId,
      contentJson: JSON.stringify(content),
      replacementAsset: stored?.asset ?? null,
      variants: buildImageOcclusionVariants(content),
      updatedAt: nowIso(),
    });
  } catch (error) {
    await stored?.cleanUp();
    throw error;
  }
  if (stored && replacedPath !== null) await removeCardImage(replacedPath);
}

import { logLabel } from '../../platform';
import { useQuery } from '@tanstack/react-query';
import { readImageFile } from '../../data/imageFiles';
import { imageObjectUrl } from '../../lib/imageObjectUrl';
import { usePickedFileUrl, type HeldObjectUrl } from '../../lib/query/objectUrls';
import { getNoteMedia } from './noteMedia';

export interface ImageOcclusionSource {
  /** A temporary object address, or the empty text when there is no image to show. */
  source: string;
  /** The image's file name, the empty text while there is none. */
  name: string;
  loading: boolean;
  error: boolean;
}

const NO_SOURCE: ImageOcclusionSource = { source: '', name: '', loading: false, error: false };
const LOAD_FAILURE_LOG = logLabel('Image-Occlusion-Bild konnte nicht geladen werden:');

interface StoredSource extends HeldObjectUrl {
  name: string;
}

async function readStoredSource(imageAssetId: string): Promise<StoredSource> {
  const media = await getNoteMedia(imageAssetId);
  if (!media) throw new Error('Image asset not found.');
  return { url: imageObjectUrl(await readImageFile(media.relativePath), media.mimeType), name: media.originalName };
}

/** A picked file is shown as it is; otherwise the note's stored source image is read once. */
export function useImageOcclusionSource(imageAssetId: string, file: File | null): ImageOcclusionSource {
  const pickedUrl = usePickedFileUrl(file);
  const stored = useQuery({
    queryKey: ['occlusion-source', imageAssetId],
    queryFn: () => readStoredSource(imageAssetId),
    enabled: file === null && imageAssetId !== '',
    staleTime: Infinity,
    meta: { failureLog: LOAD_FAILURE_LOG, holdsObjectUrl: true },
  });

  if (file) return { source: pickedUrl ?? '', name: file.name, loading: false, error: false };
  if (imageAssetId === '') return NO_SOURCE;
  if (stored.isError) return { source: '', name: '', loading: false, error: true };
  if (stored.data === undefined) return { source: '', name: '', loading: true, error: false };
  return { source: stored.data.url, name: stored.data.name, loading: false, error: false };
}

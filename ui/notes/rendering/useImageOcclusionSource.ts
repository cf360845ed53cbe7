import { useEffect, useState } from 'react';
import { readImageFile } from '../../data/imageFiles';
import { logLabel } from '../../platform';
import { imageObjectUrl } from './imageObjectUrl';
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

async function readStoredSource(imageAssetId: string): Promise<{ url: string; name: string }> {
  const media = await getNoteMedia(imageAssetId);
  if (!media) throw new Error('Image asset not found.');
  return { url: imageObjectUrl(await readImageFile(media.relativePath), media.mimeType), name: media.originalName };
}

/** A picked file is shown as it is; otherwise the note's stored source image is read once. */
export function useImageOcclusionSource(imageAssetId: string, file: File | null): ImageOcclusionSource {
  const [state, setState] = useState<ImageOcclusionSource>(NO_SOURCE);

  useEffect(() => {
    let current = true;
    let url: string | null = null;
    const release = () => {
      current = false;
      if (url !== null) URL.revokeObjectURL(url);
    };
    if (file) {
      url = URL.createObjectURL(file);
      setState({ source: url, name: file.name, loading: false, error: false });
      return release;
    }
    if (imageAssetId === '') {
      setState(NO_SOURCE);
      return release;
    }
    setState({ source: '', name: '', loading: true, error: false });
    readStoredSource(imageAssetId)
      .then((created) => {
        if (!current) {
          URL.revokeObjectURL(created.url);
          return;
        }
        url = created.url;
        setState({ source: created.url, name: created.name, loading: false, error: false });
      })
      .catch((error: unknown) => {
        if (!current) return;
        console.error(LOAD_FAILURE_LOG, error);
        setState({ source: '', name: '', loading: false, error: true });
      });
    return release;
  }, [imageAssetId, file]);

  return state;
}

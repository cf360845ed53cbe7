import { useEffect, useState } from 'react';
import { readImageFile } from '../../data/imageFiles';
import { imageObjectUrl } from './imageObjectUrl';

export interface StoredImageUrl {
  url: string | null;
  failed: boolean;
}

/**
 * Reads a stored image once and shows it through a temporary address, released when the image
 * leaves the screen or names another file; a read that ends after that is dropped.
 */
export function useStoredImageUrl(relativePath: string, mimeType: string, failureLog: string): StoredImageUrl {
  const [image, setImage] = useState<StoredImageUrl>({ url: null, failed: false });

  useEffect(() => {
    let current = true;
    let url: string | null = null;
    setImage({ url: null, failed: false });
    readImageFile(relativePath)
      .then((bytes) => {
        if (!current) return;
        url = imageObjectUrl(bytes, mimeType);
        setImage({ url, failed: false });
      })
      .catch((error: unknown) => {
        if (!current) return;
        console.error(failureLog, error);
        setImage({ url: null, failed: true });
      });
    return () => {
      current = false;
      if (url !== null) URL.revokeObjectURL(url);
    };
  }, [relativePath, mimeType, failureLog]);

  return image;
}

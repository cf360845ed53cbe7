import { useEffect, useState } from 'react';
import { logLabel } from '../platform';
import { mergeClassNames } from './mergeClassNames';
import { readImageFile } from '../data/imageFiles';

export interface DeckCoverImageProps {
  path: string;
  mimeType: string;
  alt: string;
  className?: string;
}

// The cover is read from the image folder and shown through an object address that lives as long as it is shown.
export function DeckCoverImage({ path, mimeType, alt, className }: DeckCoverImageProps) {
  const [address, setAddress] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    let objectAddress: string | null = null;
    setAddress(null);
    readImageFile(path)
      .then((bytes) => {
        if (!current) return;
        objectAddress = URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: mimeType }));
        setAddress(objectAddress);
      })
      .catch((error: unknown) => {
        console.error(logLabel('Deck-Cover konnte nicht geladen werden:'), error);
      });
    return () => {
      current = false;
      if (objectAddress !== null) URL.revokeObjectURL(objectAddress);
    };
  }, [path, mimeType]);

  if (address === null) {
    return <div aria-hidden="true" className={mergeClassNames('animate-pulse bg-muted', className)} />;
  }
  return <img src={address} alt={alt} className={mergeClassNames('object-cover', className)} />;
}

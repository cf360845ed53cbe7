import { logLabel } from '../platform';
import { useStoredImageUrl } from '../lib/query/objectUrls';
import { mergeClassNames } from './mergeClassNames';

export interface DeckCoverImageProps {
  path: string;
  mimeType: string;
  alt: string;
  className?: string;
}

// The cover is read from the image folder and shown through an object address that lives as long as it is shown.
export function DeckCoverImage({ path, mimeType, alt, className }: DeckCoverImageProps) {
  const { url: address } = useStoredImageUrl(path, mimeType, logLabel('Deck-Cover konnte nicht geladen werden:'));

  if (address === null) {
    return <div aria-hidden="true" className={mergeClassNames('animate-pulse bg-muted', className)} />;
  }
  return <img src={address} alt={alt} className={mergeClassNames('object-cover', className)} />;
}

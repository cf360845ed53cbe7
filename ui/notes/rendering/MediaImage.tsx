import type { CardMedia } from '../../data/cardMedia';
import { mergeClassNames } from '../../components/mergeClassNames';
import { logLabel } from '../../platform';
import { useStoredImageUrl } from './useStoredImageUrl';

const LOAD_FAILURE_LOG = logLabel('Bild konnte nicht geladen werden:');

export interface MediaImageProps {
  media: CardMedia;
  className?: string;
}

/** One card image; an unreadable file keeps its placeholder so the card stays usable. */
export function MediaImage({ media, className }: MediaImageProps) {
  return <StoredImage key={media.id} media={media} className={className} />;
}

function StoredImage({ media, className }: MediaImageProps) {
  const { url } = useStoredImageUrl(media.relativePath, media.mimeType, LOAD_FAILURE_LOG);
  if (url === null) {
    return (
      <div
        className={mergeClassNames('h-24 w-40 animate-pulse rounded-lg border bg-muted', className)}
        data-slot="media-placeholder"
      />
    );
  }
  return (
    <img
      src={url}
      alt={media.originalName}
      className={mergeClassNames('max-h-[18rem] max-w-full rounded-lg border object-contain', className)}
    />
  );
}

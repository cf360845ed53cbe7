import type { CardMedia } from '../../data/cardMedia';
import { MediaImage } from './MediaImage';

export function MediaStrip({ media }: { media: readonly CardMedia[] }) {
  if (media.length === 0) return null;
  return (
    <div className="mt-4 flex flex-wrap items-center justify-center gap-3" data-slot="media-strip">
      {media.map((item) => (
        <MediaImage key={item.id} media={item} />
      ))}
    </div>
  );
}

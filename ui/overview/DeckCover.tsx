import { BookOpen } from 'lucide-react';
import { mergeClassNames } from '../components/mergeClassNames';
import { DeckCoverImage } from '../components/DeckCoverImage';

export interface DeckCoverProps {
  name: string;
  coverPath: string | null;
  coverMimeType: string | null;
  className?: string;
}

// A deck's cover when it has a stored one, else a book icon in the same box.
export function DeckCover({ name, coverPath, coverMimeType, className }: DeckCoverProps) {
  const box = mergeClassNames('shrink-0 overflow-hidden rounded-xl', className);
  if (coverPath && coverMimeType) {
    return <DeckCoverImage path={coverPath} mimeType={coverMimeType} alt={name} className={box} />;
  }
  return (
    <div className={mergeClassNames('flex items-center justify-center bg-brand/15 text-brand', box)}>
      <BookOpen className="size-5" aria-hidden="true" />
    </div>
  );
}

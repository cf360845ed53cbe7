import { ImageIcon, ImageUp } from 'lucide-react';
import { useRef, useState, type DragEvent } from 'react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import { useI18n } from '../../i18n';
import { DeckCoverImage } from '../../components/DeckCoverImage';
import type { Deck } from '../data/decks';

// These two lines are fixed texts of the field, the same in every interface language.
const COVER_FORMATS = 'PNG, JPG oder WebP · max. 10 MB';
const REMOVE_COVER = 'Cover entfernen';

export interface DeckCoverFieldProps {
  deck: Deck;
  coverFile: File | null;
  coverPreview: string | null;
  removeCover: boolean;
  onSelectCover: (file: File) => void;
  onRemoveCover: () => void;
}

export function DeckCoverField({
  deck,
  coverFile,
  coverPreview,
  removeCover,
  onSelectCover,
  onRemoveCover,
}: DeckCoverFieldProps) {
  const { t } = useI18n();
  const picker = useRef<HTMLInputElement>(null);
  const [highlighted, setHighlighted] = useState(false);
  const showsCurrent = !coverFile && !removeCover && deck.coverPath !== null && deck.coverMimeType !== null;

  const dragOver = (event: DragEvent) => {
    event.preventDefault();
    setHighlighted(true);
  };
  const drop = (event: DragEvent) => {
    event.preventDefault();
    setHighlighted(false);
    const file = event.dataTransfer.files[0];
    if (file) onSelectCover(file);
  };

  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-sm font-medium">{t('decks.cover.title')}</h3>
      <div className="flex items-stretch gap-4">
        <div className="flex size-28 shrink-0 items-center justify-center overflow-hidden rounded-xl border bg-muted/50 text-muted-foreground">
          {coverFile && coverPreview ? (
            <img src={coverPreview} alt={t('decks.cover.newAlt')} className="size-full object-cover" />
          ) : showsCurrent ? (
            <DeckCoverImage
              path={deck.coverPath!}
              mimeType={deck.coverMimeType!}
              alt={deck.name}
              className="size-full object-cover"
            />
          ) : (
            <ImageIcon className="size-8" aria-hidden="true" />
          )}
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <button
            type="button"
            onClick={() => picker.current?.click()}
            onDragEnter={dragOver}
            onDragOver={dragOver}
            onDragLeave={() => setHighlighted(false)}
            onDrop={drop}
            data-testid="deck-cover-drop"
            className={mergeClassNames(
              'flex flex-1 flex-col items-center justify-center gap-1 rounded-xl border border-dashed px-3 py-3 text-center text-sm transition-colors outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30',
              highlighted ? 'border-primary bg-primary/10' : 'hover:bg-muted/50',
            )}
          >
            <ImageUp className="size-5 text-brand" aria-hidden="true" />
            <span>{t('decks.cover.drop')}</span>
            <span className="text-xs text-muted-foreground">{COVER_FORMATS}</span>
          </button>
          {(coverFile || showsCurrent) && (
            <Button type="button" variant="ghost" size="sm" className="self-start text-destructive" onClick={onRemoveCover}>
              {REMOVE_COVER}
            </Button>
          )}
        </div>
      </div>
      <input
        ref={picker}
        type="file"
        accept="image/png,image/jpeg,image/webp"
        className="hidden"
        data-testid="deck-cover-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          if (file) onSelectCover(file);
          event.target.value = '';
        }}
      />
    </section>
  );
}

import { BookOpen, Pencil, Trash2 } from 'lucide-react';
import { useRef, useState, type DragEvent } from 'react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import { cardsWord, useI18n } from '../../i18n';
import { DeckCoverImage } from '../../components/DeckCoverImage';
import { DragHandle } from './DragHandle';
import type { Deck } from '../data/decks';
import { allowMove, carries, DECK_DRAG_TYPE, dropPosition, leftElement, startDrag, type DropPosition } from './dragTypes';

export interface DeckTileProps {
  deck: Deck;
  index: number;
  dragDisabled: boolean;
  onOpen: (deck: Deck) => void;
  onEdit: (deck: Deck) => void;
  onDelete: (deck: Deck) => void;
  /** A deck was dropped here: it goes to this index of the tile's group. */
  onDropAt: (deckId: string, index: number) => void;
}

export function DeckTile({ deck, index, dragDisabled, onOpen, onEdit, onDelete, onDropAt }: DeckTileProps) {
  const { t } = useI18n();
  const tile = useRef<HTMLElement>(null);
  const [dragging, setDragging] = useState(false);
  const [marker, setMarker] = useState<DropPosition | null>(null);

  const beginDrag = (event: DragEvent<HTMLElement>) => {
    if (dragDisabled) {
      event.preventDefault();
      return;
    }
    startDrag(event, DECK_DRAG_TYPE, deck.id, tile.current);
    setDragging(true);
  };

  const dragOver = (event: DragEvent<HTMLElement>) => {
    if (!carries(event, DECK_DRAG_TYPE)) return;
    event.stopPropagation();
    allowMove(event);
    setMarker(dropPosition(event));
  };

  const drop = (event: DragEvent<HTMLElement>) => {
    if (!carries(event, DECK_DRAG_TYPE)) return;
    event.preventDefault();
    event.stopPropagation();
    const position = marker ?? 'before';
    setMarker(null);
    if (dragDisabled) return;
    const deckId = event.dataTransfer.getData(DECK_DRAG_TYPE);
    if (deckId === '' || deckId === deck.id) return;
    onDropAt(deckId, index + (position === 'after' ? 1 : 0));
  };

  const hasCover = deck.coverPath !== null && deck.coverMimeType !== null;
  return (
    <article
      ref={tile}
      data-deck-id={deck.id}
      data-testid="deck-tile"
      onDragOver={dragOver}
      onDragLeave={(event) => leftElement(event) && setMarker(null)}
      onDrop={drop}
      className={mergeClassNames(
        'relative flex min-w-0 flex-col gap-3 rounded-xl border bg-card/80 p-4 shadow-sm transition-opacity',
        dragging && 'opacity-40',
      )}
    >
      {marker && (
        <span
          aria-hidden="true"
          className={mergeClassNames(
            'pointer-events-none absolute inset-x-2 h-0.5 rounded-full bg-primary',
            marker === 'before' ? '-top-2' : '-bottom-2',
          )}
        />
      )}
      <div className="flex items-start gap-3">
        <DragHandle
          disabled={dragDisabled}
          title={t(dragDisabled ? 'decks.subjectAreas.dragDisabled' : 'decks.subjectAreas.dragDeck')}
          testId="deck-drag-handle"
          className="mt-1"
          onDragStart={beginDrag}
          onDragEnd={() => setDragging(false)}
        />
        <div className="flex size-12 shrink-0 items-center justify-center overflow-hidden rounded-lg bg-brand/15 text-brand">
          {hasCover ? (
            <DeckCoverImage
              path={deck.coverPath!}
              mimeType={deck.coverMimeType!}
              alt={deck.name}
              className="size-12 object-cover"
            />
          ) : (
            <BookOpen className="size-5" aria-hidden="true" />
          )}
        </div>
        <div className="min-w-0 flex-1">
          <h3 className="truncate font-semibold">{deck.name}</h3>
          <p className="text-xs text-muted-foreground">
            {deck.cardCount} {t(cardsWord(deck.cardCount))}
          </p>
        </div>
        <div className="flex shrink-0 gap-0.5">
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={t('decks.library.edit')}
            title={t('decks.library.edit')}
            onClick={() => onEdit(deck)}
          >
            <Pencil aria-hidden="true" />
          </Button>
          <Button
            variant="ghost"
            size="icon-sm"
            className="hover:text-destructive"
            aria-label={t('decks.library.delete')}
            title={t('decks.library.delete')}
            onClick={() => onDelete(deck)}
          >
            <Trash2 aria-hidden="true" />
          </Button>
        </div>
      </div>
      <p className="line-clamp-2 min-h-10 text-sm text-muted-foreground">{deck.description || t('decks.noDescription')}</p>
      <footer className="mt-auto flex items-center justify-between gap-2 border-t pt-3">
        <span className="text-xs text-muted-foreground">{t('decks.subjectAreas.local')}</span>
        <Button size="sm" variant="secondary" onClick={() => onOpen(deck)}>
          {t('decks.library.open')}
        </Button>
      </footer>
    </article>
  );
}

import { ChevronRight, FolderOpen, Inbox, Pencil, Trash2 } from 'lucide-react';
import { useRef, useState, type DragEvent } from 'react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import { useI18n } from '../../i18n';
import type { Deck } from '../data/decks';
import type { SubjectArea } from '../data/subjectAreas';
import { DeckTile } from './DeckTile';
import { DragHandle } from './DragHandle';
import { subjectAreaSummary } from './subjectAreaSummary';
import {
  allowMove,
  carries,
  DECK_DRAG_TYPE,
  dropPosition,
  leftElement,
  startDrag,
  SUBJECT_AREA_DRAG_TYPE,
  type DropPosition,
} from './dragTypes';

export interface SubjectAreaGroupProps {
  area: SubjectArea | null;
  areaIndex: number;
  decks: Deck[];
  collapsed: boolean;
  forceOpen: boolean;
  dragDisabled: boolean;
  onToggle: () => void;
  onOpenDeck: (deck: Deck) => void;
  onEditDeck: (deck: Deck) => void;
  onDeleteDeck: (deck: Deck) => void;
  onEditArea: (area: SubjectArea) => void;
  onDeleteArea: (area: SubjectArea) => void;
  onMoveDeck: (deckId: string, targetAreaId: string | null, targetIndex: number) => void;
  onMoveArea: (areaId: string, targetIndex: number) => void;
}

type GroupMark = { kind: 'deck' } | { kind: 'area'; position: DropPosition } | null;

export function SubjectAreaGroup(props: SubjectAreaGroupProps) {
  const { area, areaIndex, decks, collapsed, forceOpen, dragDisabled } = props;
  const { t } = useI18n();
  const section = useRef<HTMLElement>(null);
  const [mark, setMark] = useState<GroupMark>(null);
  const [dragging, setDragging] = useState(false);
  const open = forceOpen || !collapsed;
  const areaId = area?.id ?? null;
  const cards = decks.reduce((sum, deck) => sum + deck.cardCount, 0);

  const beginAreaDrag = (event: DragEvent<HTMLElement>) => {
    if (dragDisabled || !area) {
      event.preventDefault();
      return;
    }
    startDrag(event, SUBJECT_AREA_DRAG_TYPE, area.id, section.current);
    setDragging(true);
  };

  const dragOver = (event: DragEvent<HTMLElement>) => {
    if (carries(event, DECK_DRAG_TYPE)) {
      allowMove(event);
      setMark({ kind: 'deck' });
    } else if (area && carries(event, SUBJECT_AREA_DRAG_TYPE)) {
      allowMove(event);
      setMark({ kind: 'area', position: dropPosition(event) });
    }
  };

  const drop = (event: DragEvent<HTMLElement>) => {
    const current = mark;
    setMark(null);
    if (carries(event, DECK_DRAG_TYPE)) {
      event.preventDefault();
      const deckId = event.dataTransfer.getData(DECK_DRAG_TYPE);
      if (!dragDisabled && deckId !== '') props.onMoveDeck(deckId, areaId, decks.length);
    } else if (area && carries(event, SUBJECT_AREA_DRAG_TYPE)) {
      event.preventDefault();
      const movedId = event.dataTransfer.getData(SUBJECT_AREA_DRAG_TYPE);
      const after = current?.kind === 'area' && current.position === 'after';
      if (!dragDisabled && movedId !== '' && movedId !== area.id) props.onMoveArea(movedId, areaIndex + (after ? 1 : 0));
    }
  };

  const summary = subjectAreaSummary(t, decks.length, cards);
  const title = area ? area.name : t('decks.subjectAreas.none');
  const bodyId = `deck-group-${areaId ?? 'ungrouped'}`;

  return (
    <section
      ref={section}
      data-testid="subject-area-group"
      data-area-id={areaId ?? ''}
      aria-label={title}
      onDragOver={dragOver}
      onDragLeave={(event) => leftElement(event) && setMark(null)}
      onDrop={drop}
      className={mergeClassNames(
        'relative rounded-2xl border bg-card/40 transition-colors',
        mark?.kind === 'deck' && 'border-primary/70 bg-primary/5',
        dragging && 'opacity-40',
      )}
    >
      {mark?.kind === 'area' && (
        <span
          aria-hidden="true"
          className={mergeClassNames(
            'pointer-events-none absolute inset-x-3 h-0.5 rounded-full bg-primary',
            mark.position === 'before' ? '-top-2' : '-bottom-2',
          )}
        />
      )}
      <header className="flex items-center gap-2 px-3 py-2.5">
        {area && (
          <DragHandle
            disabled={dragDisabled}
            title={t(dragDisabled ? 'decks.subjectAreas.dragDisabled' : 'decks.subjectAreas.dragArea')}
            testId="area-drag-handle"
            onDragStart={beginAreaDrag}
            onDragEnd={() => setDragging(false)}
          />
        )}
        {/* The group's heading holds its toggle, so the page's headings step from the title to the decks. */}
        <h2 className="flex min-w-0 flex-1 text-base font-normal">
          <button
            type="button"
            aria-expanded={open}
            aria-controls={bodyId}
            onClick={props.onToggle}
            className="flex min-w-0 flex-1 items-center gap-2 rounded-lg px-1 py-1 text-left outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
          >
            <ChevronRight
              className={mergeClassNames('size-4 shrink-0 text-muted-foreground transition-transform', open && 'rotate-90')}
              aria-hidden="true"
            />
            {area ? (
              <FolderOpen className="size-4 shrink-0 text-brand" aria-hidden="true" />
            ) : (
              <Inbox className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
            )}
            <span className="truncate font-semibold">{title}</span>
            <span className="shrink-0 text-xs text-muted-foreground">{summary}</span>
          </button>
        </h2>
        {area && (
          <div className="flex shrink-0 gap-0.5">
            <Button
              variant="ghost"
              size="icon-sm"
              aria-label={t('decks.subjectAreas.rename')}
              title={t('decks.subjectAreas.rename')}
              onClick={() => props.onEditArea(area)}
            >
              <Pencil aria-hidden="true" />
            </Button>
            <Button
              variant="ghost"
              size="icon-sm"
              className="hover:text-destructive"
              aria-label={t('decks.subjectAreas.delete')}
              title={t('decks.subjectAreas.delete')}
              onClick={() => props.onDeleteArea(area)}
            >
              <Trash2 aria-hidden="true" />
            </Button>
          </div>
        )}
      </header>
      {open && (
        <div id={bodyId} className="px-3 pb-3">
          {decks.length === 0 ? (
            <p className="rounded-xl border border-dashed px-4 py-6 text-center text-sm text-muted-foreground">
              {t('decks.subjectAreas.empty')}
            </p>
          ) : (
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2 2xl:grid-cols-3">
              {decks.map((deck, index) => (
                <DeckTile
                  key={deck.id}
                  deck={deck}
                  index={index}
                  dragDisabled={dragDisabled}
                  onOpen={props.onOpenDeck}
                  onEdit={props.onEditDeck}
                  onDelete={props.onDeleteDeck}
                  onDropAt={(deckId, targetIndex) => props.onMoveDeck(deckId, areaId, targetIndex)}
                />
              ))}
            </div>
          )}
        </div>
      )}
    </section>
  );
}

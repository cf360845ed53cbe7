import { Library, Search } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';
import type { Deck } from '../data/decks';
import type { SubjectArea } from '../data/subjectAreas';
import { buildLibraryView } from './libraryGroups';
import { SubjectAreaGroup } from './SubjectAreaGroup';

export interface DeckLibraryProps {
  decks: Deck[];
  subjectAreas: SubjectArea[];
  loading: boolean;
  /** A deck just created: its group is scrolled into view. */
  createdDeck: Deck | null;
  onCreate: () => void;
  onOpen: (deck: Deck) => void;
  onEdit: (deck: Deck) => void;
  onDelete: (deck: Deck) => void;
  onEditSubjectArea: (area: SubjectArea) => void;
  onDeleteSubjectArea: (area: SubjectArea) => void;
  onMoveDeck: (deckId: string, targetAreaId: string | null, targetIndex: number) => void;
  onMoveSubjectArea: (areaId: string, targetIndex: number) => void;
}

export function DeckLibrary(props: DeckLibraryProps) {
  const { decks, subjectAreas, loading } = props;
  const { t, locale } = useI18n();
  const [search, setSearch] = useState('');
  // Groups start collapsed, new areas and the group of a new deck included: only the groups the user
  // opened are listed here.
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const { createdDeck } = props;
  useEffect(() => {
    if (createdDeck === null) return;
    const areaId = CSS.escape(createdDeck.subjectAreaId ?? '');
    document.querySelector(`[data-testid="subject-area-group"][data-area-id="${areaId}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [createdDeck, loading]);

  const query = search.trim().toLocaleLowerCase(locale);
  const searching = query !== '';
  const view = useMemo(
    () =>
      buildLibraryView(decks, subjectAreas, {
        query,
        lowerCase: (text) => text.toLocaleLowerCase(locale),
        ungroupedLabel: t('decks.subjectAreas.none'),
      }),
    [decks, subjectAreas, query, locale, t],
  );

  const toggle = (key: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  if (loading) return <p className="py-10 text-center text-sm text-muted-foreground">{t('decks.library.loading')}</p>;

  if (decks.length === 0 && subjectAreas.length === 0) {
    return (
      <div className="flex flex-col items-center gap-4 rounded-2xl border border-dashed px-6 py-14 text-center">
        <Library className="size-8 text-brand" aria-hidden="true" />
        <p className="max-w-md text-sm text-muted-foreground">{t('decks.library.empty')}</p>
        <Button onClick={props.onCreate}>{t('decks.library.createFirst')}</Button>
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-3">
        <label className="relative min-w-64 flex-1">
          <Search
            className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
            aria-hidden="true"
          />
          <input
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder={t('decks.subjectAreas.search')}
            aria-label={t('decks.subjectAreas.search')}
            className="h-9 w-full rounded-lg border border-input bg-background/60 pr-3 pl-9 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
          />
        </label>
        <span className="text-sm text-muted-foreground">
          {decks.length === 1 ? t('decks.subjectAreas.deckCountOne') : t('decks.subjectAreas.deckCount', { count: decks.length })}
        </span>
      </div>
      {searching && <p className="text-xs text-muted-foreground">{t('decks.subjectAreas.searchDragHint')}</p>}
      {view.groups.map((group) => (
        <SubjectAreaGroup
          key={group.key}
          area={group.area}
          areaIndex={group.areaIndex}
          decks={group.decks}
          collapsed={!expanded.has(group.key)}
          forceOpen={searching}
          dragDisabled={searching}
          onToggle={() => toggle(group.key)}
          onOpenDeck={props.onOpen}
          onEditDeck={props.onEdit}
          onDeleteDeck={props.onDelete}
          onEditArea={props.onEditSubjectArea}
          onDeleteArea={props.onDeleteSubjectArea}
          onMoveDeck={props.onMoveDeck}
          onMoveArea={props.onMoveSubjectArea}
        />
      ))}
      {view.noResults && <p className="py-6 text-center text-sm text-muted-foreground">{t('decks.subjectAreas.noResults')}</p>}
    </div>
  );
}

import { ArrowRight } from 'lucide-react';
import { Button } from '../components/Button';
import { cardsWord, useI18n } from '../i18n';
import { DeckCover } from './DeckCover';
import type { OverviewDeck } from './overviewTypes';
import { SectionHeading } from '../components/SectionHeading';

export interface OverviewDeckListProps {
  decks: OverviewDeck[];
  onOpenDecks: () => void;
  onStartStudy: (deck: OverviewDeck) => void;
}

const SHOWN_DECKS = 4;

function DeckTile({ deck, onStart }: { deck: OverviewDeck; onStart: () => void }) {
  const { t } = useI18n();
  return (
    <button
      type="button"
      onClick={onStart}
      data-testid="overview-deck"
      className="flex min-w-0 flex-col gap-3 rounded-2xl border bg-card/70 p-4 text-left transition-colors outline-none hover:bg-accent focus-visible:ring-[3px] focus-visible:ring-ring/30"
    >
      <div className="flex items-start justify-between gap-2">
        <DeckCover name={deck.name} coverPath={deck.coverPath} coverMimeType={deck.coverMimeType} className="size-11" />
        {deck.dueCount > 0 && (
          <span className="rounded-full bg-brand/15 px-2 py-0.5 text-xs font-medium text-brand">
            {`${deck.dueCount} ${t('common.due')}`}
          </span>
        )}
      </div>
      <div className="min-w-0">
        <p className="truncate font-medium">{deck.name}</p>
        <p className="text-sm text-muted-foreground">{`${deck.cardCount} ${t(cardsWord(deck.cardCount))}`}</p>
      </div>
      <p className="mt-auto text-xs text-muted-foreground">
        {deck.dueCount > 0 ? t('dashboard.decks.ready') : t('dashboard.decks.done')}
      </p>
    </button>
  );
}

export function OverviewDeckList({ decks, onOpenDecks, onStartStudy }: OverviewDeckListProps) {
  const { t } = useI18n();
  return (
    <section className="flex flex-col gap-4">
      <SectionHeading title={t('dashboard.decks.title')} subtitle={t('dashboard.decks.subtitle')}>
        <Button variant="outline" size="sm" onClick={onOpenDecks}>
          {t('dashboard.decks.showAll')}
          <ArrowRight aria-hidden="true" />
        </Button>
      </SectionHeading>
      {decks.length === 0 ? (
        <div className="flex flex-col items-center gap-3 rounded-2xl border border-dashed p-8 text-center">
          <p className="text-sm text-muted-foreground">{t('dashboard.decks.empty')}</p>
          <Button onClick={onOpenDecks}>{t('dashboard.decks.createFirst')}</Button>
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 2xl:grid-cols-4">
          {decks.slice(0, SHOWN_DECKS).map((deck) => (
            <DeckTile key={deck.id} deck={deck} onStart={() => onStartStudy(deck)} />
          ))}
        </div>
      )}
    </section>
  );
}

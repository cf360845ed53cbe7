import { Brain, Clock, Play } from 'lucide-react';
import { Button } from '../../components/Button';
import { cardsWord, useI18n } from '../../i18n';
import { DeckCover } from '../DeckCover';
import type { OverviewDeck } from '../overviewTypes';
import { SectionHeading } from '../../components/SectionHeading';
import { formatNextDue } from './formatNextDue';

export interface LearnDeckListProps {
  decks: OverviewDeck[];
  onStudy: (deck: OverviewDeck) => void;
}

function LearnDeckRow({ deck, onStudy }: { deck: OverviewDeck; onStudy: () => void }) {
  const { t } = useI18n();
  const due = deck.dueCount > 0;
  return (
    <div
      className="grid items-center gap-3 rounded-2xl border bg-card/70 p-4 md:grid-cols-[minmax(0,1fr)_10rem_11rem]"
      data-testid="learn-deck"
    >
      <div className="flex min-w-0 items-center gap-3">
        <DeckCover name={deck.name} coverPath={deck.coverPath} coverMimeType={deck.coverMimeType} className="size-11" />
        <div className="min-w-0">
          <p className="truncate font-medium">{deck.name}</p>
          <p className="text-xs text-muted-foreground">
            {`${deck.cardCount} ${t(cardsWord(deck.cardCount))} · ${deck.dueCount} ${t('common.due')}`}
          </p>
        </div>
      </div>
      <p className="text-sm text-muted-foreground" data-testid="learn-deck-next-due">
        {formatNextDue(deck.nextDueAt)}
      </p>
      <Button className="w-full" variant={due ? 'default' : 'outline'} disabled={!due} onClick={onStudy}>
        {due ? <Play aria-hidden="true" /> : <Clock aria-hidden="true" />}
        {due ? t('learning.decks.studyNow') : t('learning.decks.later')}
      </Button>
    </div>
  );
}

export function LearnDeckList({ decks, onStudy }: LearnDeckListProps) {
  const { t } = useI18n();
  return (
    <section className="flex flex-col gap-4">
      <SectionHeading title={t('learning.decks.title')} subtitle={t('learning.decks.subtitle')} />
      {decks.length === 0 ? (
        <div className="flex flex-col items-center gap-2 rounded-2xl border border-dashed p-8 text-center">
          <Brain className="size-8 text-brand" aria-hidden="true" />
          <p className="font-medium">{t('learning.decks.empty')}</p>
          <p className="text-sm text-muted-foreground">{t('learning.decks.emptyHint')}</p>
        </div>
      ) : (
        <div className="flex flex-col gap-3">
          {decks.map((deck) => (
            <LearnDeckRow key={deck.id} deck={deck} onStudy={() => onStudy(deck)} />
          ))}
        </div>
      )}
    </section>
  );
}

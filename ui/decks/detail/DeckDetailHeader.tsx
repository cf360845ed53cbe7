import { ArrowLeft, Play, Plus } from 'lucide-react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';
import type { Deck } from '../data/decks';

export interface DeckDetailHeaderProps {
  deck: Deck;
  learningItemCount: number;
  cardCount: number;
  loading: boolean;
  onBack: () => void;
  onStartStudy: () => void;
  onCreateCard: () => void;
}

export function DeckDetailHeader({
  deck,
  learningItemCount,
  cardCount,
  loading,
  onBack,
  onStartStudy,
  onCreateCard,
}: DeckDetailHeaderProps) {
  const { t } = useI18n();
  const items =
    learningItemCount === 1
      ? t('decks.detail.learningContentOne')
      : t('decks.detail.learningContentMany', { count: learningItemCount });
  const cards = cardCount === 1 ? t('decks.detail.studyCardOne') : t('decks.detail.studyCardMany', { count: cardCount });
  return (
    <header className="flex flex-col gap-4">
      <Button variant="ghost" size="sm" className="self-start text-muted-foreground" onClick={onBack}>
        <ArrowLeft aria-hidden="true" />
        {t('decks.detail.back')}
      </Button>
      <div className="flex flex-wrap items-end justify-between gap-4">
        <div className="min-w-0">
          <p className="text-xs font-medium tracking-wide text-brand uppercase">{t('decks.detail.label')}</p>
          <h1 className="truncate text-2xl font-semibold tracking-tight">{deck.name}</h1>
          <p className="mt-1 text-sm text-muted-foreground">{deck.description || t('decks.noDescription')}</p>
          <p className="mt-2 text-sm text-muted-foreground" data-testid="deck-detail-counts">
            {items} · {cards}
          </p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" disabled={loading || cardCount === 0} onClick={onStartStudy}>
            <Play aria-hidden="true" />
            {t('decks.detail.startStudy')}
          </Button>
          <Button onClick={onCreateCard}>
            <Plus aria-hidden="true" />
            {t('decks.detail.newCard')}
          </Button>
        </div>
      </div>
    </header>
  );
}

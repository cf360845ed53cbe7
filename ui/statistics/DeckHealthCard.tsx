import { useI18n, type I18nContextValue, type TranslationKey } from '../i18n';
import { SectionHeading } from '../components/SectionHeading';
import { deckHealthStatus, type DeckHealthStatus } from './deckHealthStatus';
import { StatisticsCard } from './StatisticsCard';
import type { DeckPerformance } from './statisticsTypes';
import { useCountFormat } from './useCountFormat';

const SHOWN_DECKS = 4;

const BADGES: Record<DeckHealthStatus, { label: TranslationKey; tone: string }> = {
  new: { label: 'statistics.deckHealth.new', tone: 'bg-info/15 text-info' },
  stable: { label: 'statistics.deckHealth.stable', tone: 'bg-success/15 text-success' },
  okay: { label: 'statistics.deckHealth.okay', tone: 'bg-brand/15 text-brand' },
  attention: { label: 'statistics.deckHealth.attention', tone: 'bg-warning/15 text-warning' },
};

type Translate = I18nContextValue['t'];

function deckHealthCounts(t: Translate, count: (value: number) => string, deck: DeckPerformance): string {
  const cards = count(deck.cardCount);
  if (deck.reviewCount === 1) {
    return deck.cardCount === 1
      ? t('statistics.deckHealth.oneCardOneReview')
      : t('statistics.deckHealth.manyCardsOneReview', { cards });
  }
  const reviews = count(deck.reviewCount);
  return deck.cardCount === 1
    ? t('statistics.deckHealth.cardsOne', { reviews })
    : t('statistics.deckHealth.cardsMany', { cards, reviews });
}

function DeckHealthRow({ deck }: { deck: DeckPerformance }) {
  const { t } = useI18n();
  const count = useCountFormat();
  const status = deckHealthStatus(deck);
  const badge = BADGES[status];
  return (
    <li className="flex items-center gap-3 rounded-xl border bg-background/40 px-3 py-2.5" data-testid="deck-health">
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{deck.name}</p>
        <p className="text-xs text-muted-foreground">{deckHealthCounts(t, count, deck)}</p>
      </div>
      <div className="shrink-0 text-right">
        <p className="text-sm font-semibold">{`${deck.accuracy}%`}</p>
        <p className="text-[10px] text-muted-foreground">{t('statistics.deckHealth.accuracy')}</p>
      </div>
      <div className="w-12 shrink-0 text-right">
        <p className="text-sm font-semibold">{count(deck.dueCount)}</p>
        <p className="text-[10px] text-muted-foreground">{t('statistics.deckHealth.due')}</p>
      </div>
      <span className={`shrink-0 rounded-full px-2 py-0.5 text-xs font-medium ${badge.tone}`} data-status={status}>
        {t(badge.label)}
      </span>
    </li>
  );
}

export function DeckHealthCard({ decks }: { decks: DeckPerformance[] }) {
  const { t } = useI18n();
  return (
    <StatisticsCard testId="deck-health-card">
      <SectionHeading title={t('statistics.deckHealth.title')} subtitle={t('statistics.deckHealth.subtitle')} />
      <ul className="flex flex-col gap-2">
        {decks.slice(0, SHOWN_DECKS).map((deck) => (
          <DeckHealthRow key={deck.id} deck={deck} />
        ))}
      </ul>
    </StatisticsCard>
  );
}

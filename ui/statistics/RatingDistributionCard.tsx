import { useI18n, type TranslationKey } from '../i18n';
import { SectionHeading } from '../components/SectionHeading';
import { ratingRingGradient, ratingShares } from './ratingShares';
import { StatisticsCard } from './StatisticsCard';
import type { RatingCounts } from './statisticsTypes';
import { useCountFormat } from './useCountFormat';

const RATING_ROWS: ReadonlyArray<{ rating: keyof RatingCounts; label: TranslationKey; dot: string }> = [
  { rating: 'again', label: 'statistics.ratings.again', dot: 'bg-danger' },
  { rating: 'hard', label: 'statistics.ratings.hard', dot: 'bg-warning' },
  { rating: 'good', label: 'statistics.ratings.good', dot: 'bg-brand' },
  { rating: 'easy', label: 'statistics.ratings.easy', dot: 'bg-success' },
];

export function RatingDistributionCard({ ratings }: { ratings: RatingCounts }) {
  const { t } = useI18n();
  const count = useCountFormat();
  const total = ratings.again + ratings.hard + ratings.good + ratings.easy;
  const shares = ratingShares(ratings);
  return (
    <StatisticsCard testId="rating-distribution">
      <SectionHeading title={t('statistics.ratings.title')} subtitle={t('statistics.ratings.subtitle')} />
      <div className="flex flex-wrap items-center gap-5">
        <div
          className="flex size-28 shrink-0 items-center justify-center rounded-full"
          style={{ background: ratingRingGradient(shares) }}
          data-testid="rating-ring"
        >
          <div className="flex size-20 flex-col items-center justify-center rounded-full bg-card">
            <span className="text-lg font-semibold">{count(total)}</span>
            <span className="text-[10px] text-muted-foreground">{t('statistics.ratings.reviews')}</span>
          </div>
        </div>
        <ul className="flex min-w-32 flex-1 flex-col gap-2 text-sm">
          {RATING_ROWS.map(({ rating, label, dot }) => (
            <li key={rating} className="flex items-center gap-2">
              <span aria-hidden="true" className={`size-2.5 shrink-0 rounded-full ${dot}`} />
              <span className="flex-1 truncate">{t(label)}</span>
              <span className="font-medium">{count(ratings[rating])}</span>
              <span className="w-10 text-right text-xs text-muted-foreground">{`${shares[rating]}%`}</span>
            </li>
          ))}
        </ul>
      </div>
    </StatisticsCard>
  );
}

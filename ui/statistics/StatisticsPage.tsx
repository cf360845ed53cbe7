import { useI18n } from '../i18n';
import { PageError, PageLoading } from '../components/PageStatus';
import { DeckHealthCard } from './DeckHealthCard';
import { ForecastCard } from './ForecastCard';
import { LearningStatusPanel } from './LearningStatusPanel';
import { ProblemCardsCard } from './ProblemCardsCard';
import { RatingDistributionCard } from './RatingDistributionCard';
import { StatisticsSummary } from './StatisticsSummary';
import { useStatistics } from './useStatistics';

export interface StatisticsPageProps {
  onOpenLearn: () => void;
}

export function StatisticsPage({ onOpenLearn }: StatisticsPageProps) {
  const { t } = useI18n();
  const { overview, insights, loading, error } = useStatistics();

  if (loading) return <PageLoading text={t('statistics.page.loading')} />;
  if (overview === null || insights === null || error !== null) {
    return <PageError text={error ?? t('statistics.page.noData')} />;
  }

  return (
    <div className="mx-auto flex min-h-full w-full max-w-[1280px] flex-col gap-6 p-8" data-page="statistics">
      <LearningStatusPanel insights={insights} onOpenLearn={onOpenLearn} />
      <StatisticsSummary data={overview} />
      <div className="grid gap-6 xl:grid-cols-[minmax(0,1.35fr)_minmax(280px,0.65fr)]">
        <ForecastCard data={insights.forecast} />
        <RatingDistributionCard ratings={overview.ratings} />
      </div>
      <div className="grid gap-6 xl:grid-cols-2">
        <ProblemCardsCard cards={insights.problemCards} onOpenLearn={onOpenLearn} />
        <DeckHealthCard decks={overview.decks} />
      </div>
    </div>
  );
}

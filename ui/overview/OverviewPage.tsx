import { useState } from 'react';
import { useI18n } from '../i18n';
import { ReviewSession } from '../study/ReviewSession';
import { OverviewDeckList } from './OverviewDeckList';
import type { StudyDeck } from './overviewTypes';
import { PageError, PageLoading } from '../components/PageStatus';
import { QuickStartCards } from './QuickStartCards';
import { TodaySummary } from './TodaySummary';
import { useOverviewData } from './useOverviewData';
import { WeekActivityChart } from './WeekActivityChart';

export interface OverviewPageProps {
  onOpenLearn: () => void;
  onOpenDecks: () => void;
}

// The data hook stays mounted while a session runs, so the figures are current when it ends.
export function OverviewPage({ onOpenLearn, onOpenDecks }: OverviewPageProps) {
  const { t } = useI18n();
  const { overview, loading, error } = useOverviewData(t('dashboard.error'));
  const [chosenDeck, setChosenDeck] = useState<StudyDeck | null>(null);

  if (chosenDeck !== null) {
    return <ReviewSession deck={chosenDeck} onBack={() => setChosenDeck(null)} />;
  }
  if (loading) return <PageLoading text={t('dashboard.loading')} />;
  if (overview === null || error !== null) return <PageError text={error ?? t('dashboard.error')} />;

  return (
    <div className="flex min-h-full flex-col gap-8 p-8" data-page="overview">
      <QuickStartCards dueCards={overview.dueCards} onOpenLearn={onOpenLearn} onOpenDecks={onOpenDecks} />
      <TodaySummary overview={overview} />
      <OverviewDeckList
        decks={overview.decks}
        onOpenDecks={onOpenDecks}
        onStartStudy={(deck) => setChosenDeck({ id: deck.id, name: deck.name })}
      />
      <WeekActivityChart activity={overview.activity} />
    </div>
  );
}

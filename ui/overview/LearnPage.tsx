import { useState } from 'react';
import { useI18n } from '../i18n';
import { ReviewSession } from '../study/ReviewSession';
import { DailyGoalRing } from './learn/DailyGoalRing';
import { LearnActivityChart } from './learn/LearnActivityChart';
import { LearnDeckList } from './learn/LearnDeckList';
import { LearnTodayStats } from './learn/LearnTodayStats';
import type { StudyDeck } from './overviewTypes';
import { PageError, PageLoading } from '../components/PageStatus';
import { useOverviewData } from './useOverviewData';

export function LearnPage() {
  const { t } = useI18n();
  const { overview, loading, error, refresh } = useOverviewData(t('learning.page.error'));
  const [chosenDeck, setChosenDeck] = useState<StudyDeck | null>(null);

  if (chosenDeck !== null) {
    const leaveSession = () => {
      setChosenDeck(null);
      void refresh();
    };
    return <ReviewSession deck={chosenDeck} onBack={leaveSession} />;
  }
  if (loading) return <PageLoading text={t('learning.page.loading')} />;
  if (overview === null || error !== null) return <PageError text={error ?? t('learning.page.error')} />;

  return (
    <div className="mx-auto flex min-h-full w-full max-w-[1280px] flex-col gap-6 p-8" data-page="learn">
      <LearnTodayStats overview={overview} />
      <div className="grid gap-6 xl:grid-cols-[minmax(0,1fr)_260px]">
        <LearnActivityChart activity={overview.activity} />
        <DailyGoalRing reviewedToday={overview.reviewedToday} dailyGoal={overview.dailyGoal} />
      </div>
      <LearnDeckList decks={overview.decks} onStudy={(deck) => setChosenDeck({ id: deck.id, name: deck.name })} />
    </div>
  );
}

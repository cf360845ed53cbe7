import { Brain, CircleCheck, Flame, Target } from 'lucide-react';
import { Progress } from '../components/Progress';
import { cardsWord, useI18n } from '../i18n';
import { dailyGoalPercent } from './overviewFigures';
import type { OverviewData } from './overviewTypes';
import { StatTile } from '../components/StatTile';

export interface TodaySummaryProps {
  overview: OverviewData;
}

function DailyGoalPanel({ reviewedToday, dailyGoal }: { reviewedToday: number; dailyGoal: number }) {
  const { t } = useI18n();
  const percent = dailyGoalPercent(reviewedToday, dailyGoal);
  return (
    <div className="flex flex-col gap-3 rounded-2xl border bg-card/70 p-4">
      <div className="flex items-start justify-between gap-4">
        <div>
          <p className="font-medium">{t('dashboard.today.dailyGoal')}</p>
          <p className="text-sm text-muted-foreground">
            {reviewedToday >= dailyGoal ? t('dashboard.today.goalReached') : t('dashboard.today.everyReview')}
          </p>
        </div>
        <div className="text-right">
          <p className="text-lg font-semibold" data-testid="daily-goal-percent">{`${percent} %`}</p>
          <p className="text-xs text-muted-foreground">{`${reviewedToday} / ${dailyGoal} ${t(cardsWord(dailyGoal))}`}</p>
        </div>
      </div>
      <Progress value={percent} aria-label={t('dashboard.today.dailyGoal')} />
    </div>
  );
}

export function TodaySummary({ overview }: TodaySummaryProps) {
  const { t } = useI18n();
  const { dueCards, reviewedToday, accuracy, streakDays, dailyGoal } = overview;
  return (
    <section className="flex flex-col gap-4" data-testid="today-summary">
      <h2 className="text-lg font-semibold tracking-tight">{t('dashboard.today.title')}</h2>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-4">
        <StatTile
          icon={Brain}
          tone="bg-violet-500/15 text-violet-400"
          label={t('dashboard.today.dueCards')}
          value={dueCards}
          line={dueCards === 0 ? t('dashboard.today.allDone') : t('dashboard.today.ready')}
        />
        <StatTile
          icon={CircleCheck}
          tone="bg-success/15 text-success"
          label={t('dashboard.today.learned')}
          value={reviewedToday}
          line={t('dashboard.today.goalPercent', { count: dailyGoalPercent(reviewedToday, dailyGoal) })}
        />
        <StatTile
          icon={Target}
          tone="bg-info/15 text-info"
          label={t('dashboard.today.accuracy')}
          value={`${accuracy} %`}
          line={t('dashboard.today.goodEasy')}
        />
        <StatTile
          icon={Flame}
          tone="bg-warning/15 text-warning"
          label={t('dashboard.today.streak')}
          value={streakDays === 1 ? t('dashboard.today.oneDay') : t('dashboard.today.days', { count: streakDays })}
          line={streakDays > 0 ? t('dashboard.today.keepGoing') : t('dashboard.today.startToday')}
        />
      </div>
      <DailyGoalPanel reviewedToday={reviewedToday} dailyGoal={dailyGoal} />
    </section>
  );
}

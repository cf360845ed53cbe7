import { useI18n } from '../../i18n';
import { dailyGoalPercent } from '../overviewFigures';

export interface DailyGoalRingProps {
  reviewedToday: number;
  dailyGoal: number;
}

export function dailyGoalRingGradient(percent: number): string {
  return `conic-gradient(var(--brand) 0% ${percent}%, rgba(139,92,246,0.13) ${percent}% 100%)`;
}

export function DailyGoalRing({ reviewedToday, dailyGoal }: DailyGoalRingProps) {
  const { t } = useI18n();
  const percent = dailyGoalPercent(reviewedToday, dailyGoal);
  return (
    <section className="flex flex-col items-center gap-4 rounded-2xl border bg-card/70 p-5" data-testid="daily-goal-ring">
      <h2 className="self-start text-base font-semibold tracking-tight">{t('learning.dailyGoal.title')}</h2>
      <div
        className="flex size-40 items-center justify-center rounded-full"
        style={{ background: dailyGoalRingGradient(percent) }}
      >
        <div className="flex size-[8.5rem] flex-col items-center justify-center rounded-full bg-card">
          <span className="text-2xl font-semibold">{`${percent} %`}</span>
          <span className="text-xs text-muted-foreground">{`${reviewedToday} / ${dailyGoal}`}</span>
        </div>
      </div>
      <p className="text-center text-sm text-muted-foreground">
        {reviewedToday >= dailyGoal
          ? t('learning.dailyGoal.reached')
          : dailyGoal - reviewedToday === 1
            ? t('learning.dailyGoal.remainingOne')
            : t('learning.dailyGoal.remaining', { count: dailyGoal - reviewedToday })}
      </p>
    </section>
  );
}

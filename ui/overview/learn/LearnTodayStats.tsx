import { Brain, CircleCheck, Flame, Target, type LucideIcon } from 'lucide-react';
import { useI18n } from '../../i18n';
import { dailyGoalPercent } from '../overviewFigures';
import type { OverviewData } from '../overviewTypes';

interface LearnTileProps {
  icon: LucideIcon;
  tone: string;
  title: string;
  value: string | number;
  line: string;
}

function LearnTile({ icon: Icon, tone, title, value, line }: LearnTileProps) {
  return (
    <div className="flex flex-col gap-3 rounded-2xl border bg-card/70 p-5">
      <span className={`flex size-10 items-center justify-center rounded-xl ${tone}`}>
        <Icon className="size-5" aria-hidden="true" />
      </span>
      <div className="min-w-0">
        <p className="text-3xl font-semibold tracking-tight">{value}</p>
        <p className="text-sm font-medium">{title}</p>
        <p className="text-xs text-muted-foreground">{line}</p>
      </div>
    </div>
  );
}

export function LearnTodayStats({ overview }: { overview: OverviewData }) {
  const { t } = useI18n();
  const { dueCards, reviewedToday, dailyGoal, accuracy, streakDays } = overview;
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-4" data-testid="learn-today">
      <LearnTile
        icon={Brain}
        tone="bg-violet-500/15 text-violet-400"
        title={t('learning.stats.dueCards')}
        value={dueCards}
        line={dueCards > 0 ? t('learning.stats.ready') : t('learning.stats.done')}
      />
      <LearnTile
        icon={CircleCheck}
        tone="bg-success/15 text-success"
        title={t('learning.stats.today')}
        value={reviewedToday}
        line={t('learning.stats.goalProgress', { count: dailyGoalPercent(reviewedToday, dailyGoal) })}
      />
      <LearnTile
        icon={Target}
        tone="bg-info/15 text-info"
        title={t('learning.stats.accuracy')}
        value={`${accuracy} %`}
        line={t('learning.stats.goodEasy')}
      />
      <LearnTile
        icon={Flame}
        tone="bg-warning/15 text-warning"
        title={t('learning.stats.streak')}
        value={streakDays}
        line={streakDays === 1 ? t('learning.stats.dayInRow') : t('learning.stats.daysInRow')}
      />
    </div>
  );
}

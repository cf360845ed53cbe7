import { CircleCheck, Flame, Layers, Repeat, type LucideIcon } from 'lucide-react';
import { useI18n } from '../i18n';
import type { StatisticsOverview } from './statisticsTypes';
import { useCountFormat } from './useCountFormat';

interface SummaryTileProps {
  icon: LucideIcon;
  tone: string;
  value: string | number;
  title: string;
  detail: string;
}

function SummaryTile({ icon: Icon, tone, value, title, detail }: SummaryTileProps) {
  return (
    <div className="flex items-center gap-3 rounded-2xl border bg-card/70 p-4">
      <span className={`flex size-10 shrink-0 items-center justify-center rounded-xl ${tone}`}>
        <Icon className="size-5" aria-hidden="true" />
      </span>
      <div className="min-w-0">
        <p className="text-xl font-semibold tracking-tight">{value}</p>
        <p className="text-xs text-muted-foreground">{`${title} · ${detail}`}</p>
      </div>
    </div>
  );
}

export function StatisticsSummary({ data }: { data: StatisticsOverview }) {
  const { t } = useI18n();
  const count = useCountFormat();
  return (
    <div className="grid grid-cols-2 gap-4 xl:grid-cols-4" data-testid="statistics-summary">
      <SummaryTile
        icon={Repeat}
        tone="bg-violet-500/15 text-violet-400"
        value={count(data.totalReviews)}
        title={t('statistics.summary.reviews')}
        detail={
          data.totalCards === 1
            ? t('statistics.summary.cardsOne')
            : t('statistics.summary.cardsMany', { count: count(data.totalCards) })
        }
      />
      <SummaryTile
        icon={CircleCheck}
        tone="bg-success/15 text-success"
        value={`${data.accuracy} %`}
        title={t('statistics.summary.accuracy')}
        detail={t('statistics.summary.goodEasy')}
      />
      <SummaryTile
        icon={Flame}
        tone="bg-warning/15 text-warning"
        value={
          data.currentStreak === 1
            ? t('statistics.summary.dayOne')
            : t('statistics.summary.dayMany', { count: count(data.currentStreak) })
        }
        title={t('statistics.summary.streak')}
        detail={t('statistics.summary.record', { count: count(data.longestStreak) })}
      />
      <SummaryTile
        icon={Layers}
        tone="bg-info/15 text-info"
        value={count(data.totalCards)}
        title={t('statistics.summary.library')}
        detail={
          data.totalDecks === 1
            ? t('statistics.summary.decksOne')
            : t('statistics.summary.decksMany', { count: count(data.totalDecks) })
        }
      />
    </div>
  );
}

import { useI18n } from '../i18n';
import { barHeights } from '../lib/barHeight';
import type { ActivityDay } from './overviewTypes';
import { SectionHeading } from '../components/SectionHeading';

export interface WeekActivityChartProps {
  activity: ActivityDay[];
}

export const WEEK_ACTIVITY_BARS = { empty: 5, minimum: 15, full: 100 } as const;

export function WeekActivityChart({ activity }: WeekActivityChartProps) {
  const { t } = useI18n();
  const heights = barHeights(
    activity.map((day) => day.reviews),
    WEEK_ACTIVITY_BARS,
  );
  return (
    <section className="flex flex-col gap-4 rounded-2xl border bg-card/70 p-5" data-testid="week-activity">
      <SectionHeading title={t('dashboard.activity.title')} subtitle={t('dashboard.activity.subtitle')} />
      <div className="flex items-end justify-between gap-2">
        {activity.map((day, index) => (
          <div key={day.key} className="flex flex-1 flex-col items-center gap-1.5" data-day={day.key}>
            <span className="text-xs font-medium">{day.reviews}</span>
            <div
              className="w-full max-w-10 rounded-md bg-gradient-to-t from-violet-600 to-violet-400"
              style={{ height: `${heights[index]}px` }}
            />
            <span className="text-xs text-muted-foreground">{day.label}</span>
          </div>
        ))}
      </div>
    </section>
  );
}

import { useI18n } from '../../i18n';
import { barHeights } from '../../lib/barHeight';
import type { ActivityDay } from '../overviewTypes';
import { SectionHeading } from '../../components/SectionHeading';

export const LEARN_ACTIVITY_BARS = { empty: 4, minimum: 14, full: 170 } as const;

export function LearnActivityChart({ activity }: { activity: ActivityDay[] }) {
  const { t } = useI18n();
  const heights = barHeights(
    activity.map((day) => day.reviews),
    LEARN_ACTIVITY_BARS,
  );
  return (
    <section className="flex flex-col gap-4 rounded-2xl border bg-card/70 p-5">
      <SectionHeading title={t('learning.activity.title')} subtitle={t('learning.activity.subtitle')} />
      <div className="flex h-[220px] items-end justify-between gap-3">
        {activity.map((day, index) => (
          <div key={day.key} className="flex flex-1 flex-col items-center gap-1.5">
            <span className="text-xs font-medium">{day.reviews}</span>
            <div
              className="w-full max-w-12 rounded-lg bg-gradient-to-t from-violet-600 to-violet-400"
              style={{ height: `${heights[index]}px` }}
            />
            <span className="text-xs text-muted-foreground">{day.label}</span>
          </div>
        ))}
      </div>
    </section>
  );
}

import { useI18n } from '../i18n';
import { barHeights } from '../lib/barHeight';
import { SectionHeading } from '../components/SectionHeading';
import { busiestForecastDay } from './buildForecast';
import { StatisticsCard } from './StatisticsCard';
import type { ForecastDay } from './statisticsTypes';
import { useCountFormat } from './useCountFormat';

export const FORECAST_BARS = { empty: 3, minimum: 12, full: 72 } as const;

function BusiestDayLine({ data }: { data: ForecastDay[] }) {
  const { t } = useI18n();
  const count = useCountFormat();
  const busiest = busiestForecastDay(data);
  if (busiest === null) return <p className="text-sm text-muted-foreground">{t('statistics.forecast.empty')}</p>;
  return (
    <p className="text-sm text-muted-foreground">
      {busiest.count === 1
        ? t('statistics.forecast.busiestOne', { day: busiest.label })
        : t('statistics.forecast.busiestMany', { day: busiest.label, count: count(busiest.count) })}
    </p>
  );
}

export function ForecastCard({ data }: { data: ForecastDay[] }) {
  const { t } = useI18n();
  const formatCount = useCountFormat();
  const counts = data.map((day) => day.count);
  const heights = barHeights(counts, FORECAST_BARS);
  const planned = counts.reduce((sum, count) => sum + count, 0);
  return (
    <StatisticsCard testId="forecast">
      <SectionHeading title={t('statistics.forecast.title')} subtitle={t('statistics.forecast.subtitle')}>
        <p className="shrink-0 text-right">
          <span className="text-xl font-semibold">{formatCount(planned)}</span>{' '}
          <span className="text-xs text-muted-foreground">{t('statistics.forecast.planned')}</span>
        </p>
      </SectionHeading>
      <div className="flex h-28 items-end justify-between gap-2">
        {data.map((day, index) => (
          <div key={day.key} className="flex flex-1 flex-col items-center gap-1.5">
            <span className="text-xs font-medium">{formatCount(day.count)}</span>
            <div
              className="w-full max-w-10 rounded-md bg-gradient-to-t from-blue-600 to-violet-400"
              style={{ height: `${heights[index]}px` }}
            />
            <span className="text-xs text-muted-foreground">{day.label}</span>
          </div>
        ))}
      </div>
      <BusiestDayLine data={data} />
    </StatisticsCard>
  );
}

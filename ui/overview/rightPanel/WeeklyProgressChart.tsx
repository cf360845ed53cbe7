import { logLabel } from '../../platform';
import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { CONTENT_CHANGED_EVENT, REVIEW_SAVED_EVENT } from '../../data/dataEvents';
import { useI18n } from '../../i18n';
import { useReloadOnWindowEvents } from '../../lib/query/reloadOnWindowEvents';
import { loadWeeklyProgress, progressLocale, type ProgressDay } from './loadWeeklyProgress';
import { GRID_LINES, latestAccuracy, progressAreaPath, progressLinePath, progressPoints } from './progressChartPath';

// Besides window focus, every change that the due list and the calendar beside it follow: the panel
// never shows a week without the reviews they already count.
const RELOAD_EVENTS: readonly string[] = ['focus', REVIEW_SAVED_EVENT, CONTENT_CHANGED_EVENT];
const AXIS_LABELS = ['100%', '75', '50', '25', '0'] as const;
const FILL_ID = 'tavori-learn-progress-fill';

const WEEK_KEY = ['weekly-progress'] as const;

// The loading text shows only before the first answer. The window's own focus event is followed, not the
// document's visibility the query client watches. The weekday labels follow the interface language at once.
function useWeeklyProgress() {
  const { language } = useI18n();
  const week = useQuery({
    queryKey: [...WEEK_KEY, language],
    queryFn: () => loadWeeklyProgress(progressLocale(language)),
    placeholderData: keepPreviousData,
    meta: { failureLog: logLabel('Weekly learning progress could not be loaded:') },
  });
  useReloadOnWindowEvents(RELOAD_EVENTS, WEEK_KEY);
  return { days: week.data ?? null, loading: week.isLoading };
}

function ProgressDrawing({ days }: { days: ProgressDay[] }) {
  const points = progressPoints(days);
  const area = progressAreaPath(points);
  return (
    <div className="flex gap-1">
      <div className="flex w-[12%] flex-col justify-between py-0.5 text-[10px] text-muted-foreground">
        {AXIS_LABELS.map((label) => (
          <span key={label}>{label}</span>
        ))}
      </div>
      <svg
        viewBox="0 0 250 90"
        preserveAspectRatio="none"
        className="ml-auto h-28 w-[88%]"
        aria-hidden="true"
        data-testid="progress-chart"
      >
        <defs>
          <linearGradient id={FILL_ID} x1="0" y1="0" x2="0" y2="1">
            <stop offset="0%" stopColor="rgb(139 92 246)" stopOpacity={0.32} />
            <stop offset="100%" stopColor="rgb(139 92 246)" stopOpacity={0} />
          </linearGradient>
        </defs>
        {GRID_LINES.map((y) => (
          <line key={y} x1={0} x2={250} y1={y} y2={y} stroke="currentColor" strokeOpacity={0.07} strokeWidth={1} />
        ))}
        {area !== null && <path d={area} fill={`url(#${FILL_ID})`} data-testid="progress-area" />}
        {points.length > 0 && (
          <path
            d={progressLinePath(points)}
            fill="none"
            stroke="rgb(139 92 246)"
            strokeWidth={3}
            strokeLinecap="round"
            strokeLinejoin="round"
            data-testid="progress-line"
          />
        )}
        {points.map((point) => (
          <circle
            key={point.x}
            cx={point.x}
            cy={point.y}
            r={3.5}
            fill="rgb(167 139 250)"
            stroke="rgb(30 25 50)"
            strokeWidth={2}
          />
        ))}
      </svg>
    </div>
  );
}

function DayColumns({ days }: { days: ProgressDay[] }) {
  return (
    <div className="ml-auto grid w-[88%] grid-cols-7 text-center text-[10px]">
      {days.map((day) => (
        <div key={day.key} className="flex flex-col">
          <span className="text-muted-foreground">{day.label}</span>
          <span className="font-medium">{day.reviews > 0 ? `${day.reviews}×` : '–'}</span>
        </div>
      ))}
    </div>
  );
}

export function WeeklyProgressChart() {
  const { t } = useI18n();
  const { days, loading } = useWeeklyProgress();
  const latest = days === null ? null : latestAccuracy(days);
  const hasPoints = days !== null && progressPoints(days).length > 0;
  return (
    <section className="flex flex-col gap-3 rounded-2xl border bg-card/60 p-4" data-testid="weekly-progress">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h2 className="text-sm font-semibold">{t('progress.title')}</h2>
          <p className="text-xs text-muted-foreground">{t('progress.subtitle')}</p>
        </div>
        {latest !== null && (
          <span className="rounded-full bg-brand/15 px-2 py-0.5 text-xs font-medium text-brand">{`${latest} %`}</span>
        )}
      </div>
      {loading && days === null ? (
        <p className="text-sm text-muted-foreground">{t('progress.loading')}</p>
      ) : days === null || !hasPoints ? (
        <div className="rounded-xl border border-dashed p-4 text-center">
          <p className="text-sm font-medium">{t('progress.noData')}</p>
          <p className="text-xs text-muted-foreground">{t('progress.emptyHint')}</p>
        </div>
      ) : (
        <>
          <ProgressDrawing days={days} />
          <DayColumns days={days} />
        </>
      )}
    </section>
  );
}

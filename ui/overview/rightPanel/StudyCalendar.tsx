import { ChevronLeft, ChevronRight, Flame } from 'lucide-react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import { useI18n } from '../../i18n';
import { toLocalDateKey } from '../../lib/localDates';
import { calendarLocale, calendarMonthTitle, WEEKDAY_HEADER } from './calendarGrid';
import { useStudyCalendar } from './useStudyCalendar';

interface DayCellProps {
  day: number;
  reviews: number;
  streakDay: boolean;
  today: boolean;
}

function DayCell({ day, reviews, streakDay, today }: DayCellProps) {
  const { t } = useI18n();
  return (
    <div
      className={mergeClassNames(
        'relative mx-auto flex size-8 flex-col items-center justify-center rounded-full text-xs',
        streakDay && 'bg-brand/15 font-bold text-brand ring-2 ring-brand/60',
        today && !streakDay && 'bg-brand font-semibold text-white',
      )}
      title={reviews > 0 ? (reviews === 1 ? t('calendar.reviewOne') : t('calendar.reviews', { count: reviews })) : undefined}
      data-streak={streakDay || undefined}
      data-today={today || undefined}
      data-reviews={reviews || undefined}
    >
      {day}
      {streakDay && (
        <span className="absolute -top-1 -right-1 flex size-3.5 items-center justify-center rounded-full bg-warning text-white">
          <Flame className="size-2.5" aria-hidden="true" />
        </span>
      )}
      {reviews > 0 && !streakDay && !today && (
        <span aria-hidden="true" className="absolute bottom-0.5 size-1 rounded-full bg-brand" />
      )}
    </div>
  );
}

export function StudyCalendar() {
  const { t, language } = useI18n();
  const calendar = useStudyCalendar();
  const { year, monthIndex, today, activityMap, streakDates } = calendar;
  const todayKey = toLocalDateKey(today);
  return (
    <section className="flex flex-col gap-3 rounded-2xl border bg-card/60 p-4" data-testid="study-calendar">
      <div className="flex items-center justify-between gap-2">
        <div className="min-w-0">
          <h2 className="text-sm font-semibold">{t('calendar.title')}</h2>
          <p className="text-xs text-muted-foreground" data-testid="calendar-month">
            {calendarMonthTitle(year, monthIndex, calendarLocale(language))}
          </p>
        </div>
        <div className="flex items-center gap-1">
          {!calendar.isCurrentMonth && (
            <Button variant="ghost" size="xs" onClick={calendar.goToToday}>
              {t('calendar.today')}
            </Button>
          )}
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={t('calendar.previousMonth')}
            onClick={() => calendar.changeMonth(-1)}
          >
            <ChevronLeft aria-hidden="true" />
          </Button>
          <Button variant="ghost" size="icon-sm" aria-label={t('calendar.nextMonth')} onClick={() => calendar.changeMonth(1)}>
            <ChevronRight aria-hidden="true" />
          </Button>
        </div>
      </div>
      <div className={mergeClassNames('grid grid-cols-7 gap-y-1.5 transition-opacity', calendar.loading && 'opacity-50')}>
        {WEEKDAY_HEADER.map((weekday) => (
          <span key={weekday} className="text-center text-[10px] font-medium text-muted-foreground">
            {weekday}
          </span>
        ))}
        {calendar.cells.map((day, index) => {
          if (day === null) return <span key={`blank-${index}`} data-testid="calendar-blank" />;
          const key = toLocalDateKey(new Date(year, monthIndex, day));
          return (
            <DayCell
              key={key}
              day={day}
              reviews={activityMap.get(key) ?? 0}
              streakDay={streakDates.has(key)}
              today={key === todayKey}
            />
          );
        })}
      </div>
      <div className="flex items-center gap-4 text-xs text-muted-foreground">
        <span className="flex items-center gap-1.5">
          <span aria-hidden="true" className="size-1.5 rounded-full bg-brand" />
          {t('calendar.studyDay')}
        </span>
        <span className="flex items-center gap-1.5">
          <Flame className="size-3 text-warning" aria-hidden="true" />
          {t('calendar.currentStreak')}
        </span>
      </div>
    </section>
  );
}

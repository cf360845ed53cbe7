import { useCallback, useMemo, useState } from 'react';
import { REVIEW_EVENTS } from '../../lib/refreshEvents';
import { useLatestLoad } from '../../lib/useLatestLoad';
import { logLabel } from '../../platform';
import { calendarCells, shiftMonth, type CalendarCell } from './calendarGrid';
import { loadCalendarStreak, loadMonthActivity } from './loadCalendarMonth';

export interface StudyCalendarState {
  today: Date;
  year: number;
  monthIndex: number;
  cells: CalendarCell[];
  activityMap: Map<string, number>;
  streakDates: Set<string>;
  loading: boolean;
  isCurrentMonth: boolean;
  changeMonth: (step: number) => void;
  goToToday: () => void;
}

function currentMonth() {
  const now = new Date();
  return { year: now.getFullYear(), monthIndex: now.getMonth() };
}

const MONTH_OPTIONS = {
  events: REVIEW_EVENTS,
  loadingOnEveryLoad: true,
  failureLabel: logLabel('Study calendar could not be loaded:'),
} as const;

// The streak is the same whichever month is shown: read when the calendar appears and after each review.
const STREAK_OPTIONS = { ...MONTH_OPTIONS, loadingOnEveryLoad: false } as const;

export function useStudyCalendar(): StudyCalendarState {
  const [shown, setShown] = useState(currentMonth);
  // A month left behind cannot paint its days into the month shown now.
  const loadMonth = useCallback(() => loadMonthActivity(shown.year, shown.monthIndex), [shown]);
  const { value: activity, loading } = useLatestLoad(loadMonth, MONTH_OPTIONS);
  const { value: streak } = useLatestLoad(loadCalendarStreak, STREAK_OPTIONS);

  const activityMap = useMemo(() => new Map((activity ?? []).map((day) => [day.date, day.reviews])), [activity]);
  const streakDates = useMemo(() => new Set(streak?.streakDates ?? []), [streak]);
  const cells = useMemo(() => calendarCells(shown.year, shown.monthIndex), [shown]);
  const today = new Date();
  const changeMonth = useCallback(
    (step: number) => setShown((previous) => shiftMonth(previous.year, previous.monthIndex, step)),
    [],
  );
  const goToToday = useCallback(() => setShown(currentMonth()), []);

  return {
    today,
    year: shown.year,
    monthIndex: shown.monthIndex,
    cells,
    activityMap,
    streakDates,
    loading,
    isCurrentMonth: today.getFullYear() === shown.year && today.getMonth() === shown.monthIndex,
    changeMonth,
    goToToday,
  };
}

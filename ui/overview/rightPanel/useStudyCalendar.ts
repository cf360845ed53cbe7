import { logLabel } from '../../platform';
import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { CONTENT_CHANGED_EVENT, REVIEW_SAVED_EVENT } from '../../data/dataEvents';
import { useReloadOnWindowEvents } from '../../lib/query/reloadOnWindowEvents';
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

const CALENDAR_META = { failureLog: logLabel('Study calendar could not be loaded:') } as const;
const CALENDAR_KEY = ['study-calendar'] as const;
// Also after content changes: a deleted deck takes its reviews along, which the due list beside it shows at once.
const RELOAD_EVENTS: readonly string[] = [REVIEW_SAVED_EVENT, CONTENT_CHANGED_EVENT];

export function useStudyCalendar(): StudyCalendarState {
  const [shown, setShown] = useState(currentMonth);
  // Each month is its own read, so a month left behind cannot paint its days into the month shown now;
  // the days of the month before stay until the new ones arrive.
  const month = useQuery({
    queryKey: [...CALENDAR_KEY, 'month', shown.year, shown.monthIndex],
    queryFn: () => loadMonthActivity(shown.year, shown.monthIndex),
    placeholderData: keepPreviousData,
    meta: CALENDAR_META,
  });
  // The streak is the same whichever month is shown: read when the calendar appears and after each review.
  const streak = useQuery({ queryKey: [...CALENDAR_KEY, 'streak'], queryFn: () => loadCalendarStreak(), meta: CALENDAR_META });
  useReloadOnWindowEvents(RELOAD_EVENTS, CALENDAR_KEY);

  const activity = month.data;
  const activityMap = useMemo(() => new Map((activity ?? []).map((day) => [day.date, day.reviews])), [activity]);
  const streakDates = useMemo(() => new Set(streak.data?.streakDates ?? []), [streak.data]);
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
    loading: month.isFetching,
    isCurrentMonth: today.getFullYear() === shown.year && today.getMonth() === shown.monthIndex,
    changeMonth,
    goToToday,
  };
}

import { useCallback, useEffect, useMemo, useState } from 'react';
import { REVIEW_EVENTS } from '../../lib/refreshEvents';
import { createRequestTickets } from '../../lib/requestTickets';
import { useWindowEvents } from '../../lib/useWindowEvents';
import { calendarCells, shiftMonth, type CalendarCell } from './calendarGrid';
import { type CalendarDayActivity, type CalendarStreak, loadCalendarStreak, loadMonthActivity } from './loadCalendarMonth';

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

export function useStudyCalendar(): StudyCalendarState {
  const [monthTickets] = useState(createRequestTickets);
  const [streakTickets] = useState(createRequestTickets);
  const [shown, setShown] = useState(currentMonth);
  const [activity, setActivity] = useState<CalendarDayActivity[] | null>(null);
  const [streak, setStreak] = useState<CalendarStreak | null>(null);
  const [loading, setLoading] = useState(true);

  // A month left behind cannot paint its days into the month shown now.
  const loadMonth = useCallback(async () => {
    const isNewest = monthTickets.next();
    setLoading(true);
    try {
      const loaded = await loadMonthActivity(shown.year, shown.monthIndex);
      if (isNewest()) setActivity(loaded);
    } catch (error) {
      console.error('[TAVORI Zirer] Study calendar could not be loaded:', error);
    } finally {
      if (isNewest()) setLoading(false);
    }
  }, [shown, monthTickets]);

  // The streak is the same whichever month is shown: read when the calendar appears and after each review.
  const loadStreak = useCallback(async () => {
    const isNewest = streakTickets.next();
    try {
      const loaded = await loadCalendarStreak();
      if (isNewest()) setStreak(loaded);
    } catch (error) {
      console.error('[TAVORI Zirer] Study calendar could not be loaded:', error);
    }
  }, [streakTickets]);

  useEffect(() => {
    void loadMonth();
    return () => monthTickets.retireAll();
  }, [loadMonth, monthTickets]);
  useEffect(() => {
    void loadStreak();
    return () => streakTickets.retireAll();
  }, [loadStreak, streakTickets]);
  const loadOnReview = useCallback(() => {
    void loadMonth();
    void loadStreak();
  }, [loadMonth, loadStreak]);
  useWindowEvents(REVIEW_EVENTS, loadOnReview);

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

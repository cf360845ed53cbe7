import { useCallback, useEffect, useMemo, useState } from 'react';
import { REVIEW_EVENTS } from '../refreshEvents';
import { createRequestTickets } from '../requestTickets';
import { useWindowEvents } from '../useWindowEvents';
import { calendarCells, shiftMonth, type CalendarCell } from './calendarGrid';
import { loadCalendarMonth, type CalendarMonth } from './loadCalendarMonth';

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
  const [tickets] = useState(createRequestTickets);
  const [shown, setShown] = useState(currentMonth);
  const [month, setMonth] = useState<CalendarMonth | null>(null);
  const [loading, setLoading] = useState(true);

  // A month left behind cannot paint its days into the month shown now.
  const load = useCallback(async () => {
    const isNewest = tickets.next();
    setLoading(true);
    try {
      const loaded = await loadCalendarMonth(shown.year, shown.monthIndex);
      if (isNewest()) setMonth(loaded);
    } catch (error) {
      console.error('[TAVORI Zirer] Study calendar could not be loaded:', error);
    } finally {
      if (isNewest()) setLoading(false);
    }
  }, [shown, tickets]);

  useEffect(() => {
    void load();
    return () => tickets.retireAll();
  }, [load, tickets]);
  const loadOnReview = useCallback(() => void load(), [load]);
  useWindowEvents(REVIEW_EVENTS, loadOnReview);

  const activityMap = useMemo(() => new Map((month?.activity ?? []).map((day) => [day.date, day.reviews])), [month]);
  const streakDates = useMemo(() => new Set(month?.streakDates ?? []), [month]);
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

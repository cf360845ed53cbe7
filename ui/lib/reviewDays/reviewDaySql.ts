import { regularMomentCondition } from '../dueCardSql';
import { DAY_RANGES_SOURCE, END_OF_RANGED_MOMENTS, FIRST_RANGED_MOMENT } from './localDayRanges';

const year = 'CAST(substr(reviewed_at, 1, 4) AS INTEGER)';

// 29 February of a leap year, a day like any other to SQLite and to the page.
const LEAP_DAY_MOMENT =
  "(typeof(reviewed_at) = 'text' AND reviewed_at GLOB '[0-9][0-9][0-9][0-9]-02-29T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND " +
  `substr(reviewed_at, 12, 2) < '24' AND ${year} % 4 = 0 AND (${year} % 100 <> 0 OR ${year} % 400 = 0))`;

// A review whose local day is the page's day range its text falls in, as SQLite's date(…, 'localtime') gives it.
const REGULAR = `(${regularMomentCondition('reviewed_at')} OR ${LEAP_DAY_MOMENT})`;
export const RANGED_REVIEW = `(${REGULAR} AND reviewed_at >= '${FIRST_RANGED_MOMENT}' AND reviewed_at < '${END_OF_RANGED_MOMENTS}')`;

// Any other review (normally none: another form, not a date, or outside the ranged years) is dated by SQLite
// itself. The text of the partial index idx_reviews_unranged_days.
export const UNRANGED_REVIEW = `NOT ${RANGED_REVIEW}`;

const IN_RANGE = 'reviewed_at >= day_start AND reviewed_at < day_end';

// The day ranges of $1 (see dayRangesParameter), each with the unranged reviews SQLite dates on that day. A
// review SQLite cannot date has no day.
export const REVIEW_DAYS_SOURCE =
  `(SELECT day, day_start, day_end, slot_from, slot_to, slots_start, slots_end, COALESCE(odd.total, 0) AS odd_total, ` +
  'COALESCE(odd.successful, 0) AS odd_successful ' +
  `FROM ${DAY_RANGES_SOURCE} LEFT JOIN (SELECT date(reviewed_at, 'localtime') AS odd_day, COUNT(*) AS total, ` +
  `SUM(rating >= 3) AS successful FROM reviews WHERE ${UNRANGED_REVIEW} GROUP BY odd_day) odd ON odd.odd_day = day)`;

// The ranged reviews from `from` up to `to`: those in the range less the unranged ones among them, both
// counted from indexes; an empty range (the usual case) reads nothing.
function rangedCountBetween(from: string, to: string, condition: string): string {
  const between = `reviewed_at >= ${from} AND reviewed_at < ${to}`;
  return (
    `(CASE WHEN ${from} < ${to} THEN (SELECT COUNT(*) FROM reviews WHERE ${between}${condition}) - ` +
    `(SELECT COUNT(*) FROM reviews WHERE ${UNRANGED_REVIEW} AND ${between}${condition}) ELSE 0 END)`
  );
}

// The ranged reviews of a day: its whole quarter hours from the kept counts, the parts of a quarter hour at its
// ends (none where the day begins and ends on one) from the reviews.
function rangedCount(slotCount: string, condition: string): string {
  return (
    `((SELECT COALESCE(SUM(${slotCount}), 0) FROM review_slots WHERE slot >= slot_from AND slot < slot_to) + ` +
    `${rangedCountBetween('day_start', 'slots_start', condition)} + ${rangedCountBetween('slots_end', 'day_end', condition)})`
  );
}

export const REVIEWS_ON_DAY = `(${rangedCount('reviews', '')} + odd_total)`;

export const SUCCESSFUL_REVIEWS_ON_DAY = `(${rangedCount('successful', ' AND rating >= 3')} + odd_successful)`;

// A day range lies within the ranged years, so a regular moment in it is a ranged review.
export const RANGED_DAY_HAS_REVIEWS = `EXISTS (SELECT 1 FROM reviews WHERE ${IN_RANGE} AND ${REGULAR})`;

export const DAY_HAS_REVIEWS = `(odd_total > 0 OR ${RANGED_DAY_HAS_REVIEWS})`;

export const UNRANGED_REVIEW_DATES =
  `SELECT odd_day FROM (SELECT date(reviewed_at, 'localtime') AS odd_day FROM reviews WHERE ${UNRANGED_REVIEW}) ` +
  'WHERE odd_day IS NOT NULL';

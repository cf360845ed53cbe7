import { regularMomentCondition } from '../dueCardSql';
import { DAY_RANGES_SOURCE, END_OF_RANGED_MOMENTS, FIRST_RANGED_MOMENT } from './localDayRanges';

// A review whose local day is the page's day range its text falls in, as SQLite's date(…, 'localtime') gives it.
const REGULAR = regularMomentCondition('reviewed_at');
export const RANGED_REVIEW = `(${REGULAR} AND reviewed_at >= '${FIRST_RANGED_MOMENT}' AND reviewed_at < '${END_OF_RANGED_MOMENTS}')`;

// Any other review (normally none: another form, not a date, or outside the ranged years) is dated by SQLite
// itself. The text of the partial index idx_reviews_unranged.
export const UNRANGED_REVIEW = `NOT ${RANGED_REVIEW}`;

const IN_RANGE = 'reviewed_at >= day_start AND reviewed_at < day_end';

// The day ranges of $1 (see dayRangesParameter), each with the unranged reviews SQLite dates on that day. A
// review SQLite cannot date has no day.
export const REVIEW_DAYS_SOURCE =
  `(SELECT day, day_start, day_end, COALESCE(odd.total, 0) AS odd_total, COALESCE(odd.successful, 0) AS odd_successful ` +
  `FROM ${DAY_RANGES_SOURCE} LEFT JOIN (SELECT date(reviewed_at, 'localtime') AS odd_day, COUNT(*) AS total, ` +
  `SUM(rating >= 3) AS successful FROM reviews WHERE ${UNRANGED_REVIEW} GROUP BY odd_day) odd ON odd.odd_day = day)`;

// The ranged reviews of a day: those in its range less the unranged ones among them, both counted from indexes.
function rangedCount(condition: string): string {
  return (
    `((SELECT COUNT(*) FROM reviews WHERE ${IN_RANGE}${condition}) - ` +
    `(SELECT COUNT(*) FROM reviews WHERE ${UNRANGED_REVIEW} AND ${IN_RANGE}${condition}))`
  );
}

export const REVIEWS_ON_DAY = `(${rangedCount('')} + odd_total)`;

export const SUCCESSFUL_REVIEWS_ON_DAY = `(${rangedCount(' AND rating >= 3')} + odd_successful)`;

// A day range lies within the ranged years, so a regular moment in it is a ranged review.
export const RANGED_DAY_HAS_REVIEWS = `EXISTS (SELECT 1 FROM reviews WHERE ${IN_RANGE} AND ${REGULAR})`;

export const DAY_HAS_REVIEWS = `(odd_total > 0 OR ${RANGED_DAY_HAS_REVIEWS})`;

export const UNRANGED_REVIEW_DATES =
  `SELECT odd_day FROM (SELECT date(reviewed_at, 'localtime') AS odd_day FROM reviews WHERE ${UNRANGED_REVIEW}) ` +
  'WHERE odd_day IS NOT NULL';

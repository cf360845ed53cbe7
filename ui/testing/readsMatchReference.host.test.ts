import { beforeAll, describe, expect, it } from 'vitest';
import { getDatabase } from '../data/database';
import { clearPageData, findTestHost, useTestHostLifecycle } from '../data/testing/testHost';
import { loadFsrsInsights } from '../statistics/loadFsrsInsights';
import { loadStatisticsOverview } from '../statistics/loadStatisticsOverview';
import { loadOverview } from '../overview/loadOverview';
import { loadCalendarMonth } from '../overview/rightPanel/loadCalendarMonth';
import { listNextDueCards } from '../overview/rightPanel/listNextDueCards';
import { loadWeeklyProgress } from '../overview/rightPanel/loadWeeklyProgress';
import { insightFigures, overviewFigures, progressFigures } from './readFigures';
import { referenceLoadCalendarMonth } from './reference/referenceCalendarMonth';
import { referenceLoadFsrsInsights } from './reference/referenceFsrsInsights';
import { referenceListNextDueCards } from './reference/referenceNextDueCards';
import { referenceLoadOverview } from './reference/referenceOverview';
import { referenceLoadStatisticsOverview } from './reference/referenceStatisticsOverview';
import { referenceLoadWeeklyProgress } from './reference/referenceWeeklyProgress';

const executable = findTestHost();

// Days on which one of the zones below changes its clock in 2025 (Europe, North America, Lord Howe, Chile).
const CLOCK_CHANGE_DAYS = ['2025-03-09', '2025-03-30', '2025-04-06', '2025-09-07', '2025-10-05', '2025-10-26', '2025-11-02'];

// Half-hour zones, a 30-minute DST shift, DST at midnight, and both hemispheres.
const TIME_ZONES = ['Europe/Berlin', 'America/New_York', 'Asia/Kolkata', 'Australia/Lord_Howe', 'America/Santiago'] as const;

// An ordinary moment (the first, which the single-moment tests use) and the turn of the year, in every zone.
const EVERY_ZONE_MOMENTS = ['2025-06-15T10:00:00.000Z', '2026-01-01T00:00:00.000Z'];

// The moments next to a zone's own clock changes, where its local days are shorter or longer. In another
// zone such a moment is an ordinary one, which the moments above already are.
const CLOCK_CHANGE_MOMENTS: Record<(typeof TIME_ZONES)[number], string[]> = {
  'Europe/Berlin': ['2025-03-30T00:30:00.000Z', '2025-03-30T22:15:00.000Z', '2025-10-26T23:59:59.999Z'],
  'America/New_York': ['2025-11-02T05:00:00.000Z'],
  // No clock change: the days of the European change in a half-hour zone.
  'Asia/Kolkata': ['2025-03-30T00:30:00.000Z', '2025-03-30T22:15:00.000Z'],
  'Australia/Lord_Howe': ['2025-04-06T13:29:00.000Z'],
  'America/Santiago': ['2025-04-06T13:29:00.000Z', '2025-09-07T04:00:00.000Z'],
};

function momentsIn(timeZone: (typeof TIME_ZONES)[number]): Date[] {
  return [...EVERY_ZONE_MOMENTS, ...CLOCK_CHANGE_MOMENTS[timeZone]].map((moment) => new Date(moment));
}

// Every quarter of an hour of a clock-change day and the hours around it, one millisecond either side
// and on the mark, so each zone's local midnights and clock changes have reviews next to them.
function reviewsAroundClockChanges(): string[] {
  const moments: string[] = [];
  for (const day of CLOCK_CHANGE_DAYS) {
    const start = Date.parse(`${day}T00:00:00.000Z`) - 14 * 3_600_000;
    for (let quarter = 0; quarter < 4 * 40; quarter += 1) {
      const mark = start + quarter * 900_000;
      moments.push(...[mark - 1, mark, mark + 1].map((time) => new Date(time).toISOString()));
    }
  }
  return moments;
}

async function seedCollection(): Promise<void> {
  const database = await getDatabase();
  for (const table of ['reviews', 'cards', 'card_notes', 'decks']) await database.execute(`DELETE FROM ${table}`);
  // Twelve decks, two of them with the same name, one without cards.
  await database.execute(
    'WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11) ' +
      "INSERT INTO decks (id, name, created_at) SELECT printf('deck-%02d', i), " +
      "CASE WHEN i IN (3, 4) THEN 'Zwilling' ELSE printf('Deck %d', i) END, '2024-01-01T00:00:00.000Z' FROM n",
  );
  // 300 cards in decks 0 to 10: never rated, due in the past, a few to the second of a moment, and ahead.
  await database.execute(
    'WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) ' +
      'INSERT INTO cards (id, deck_id, front, back, created_at, next_review_at) ' +
      "SELECT printf('card-%03d', i), printf('deck-%02d', i % 11), 'front', 'back', " +
      "strftime('%Y-%m-%dT%H:%M:%fZ', '2024-02-01', printf('+%d minutes', i * 37)), " +
      "CASE WHEN i % 7 = 0 THEN NULL WHEN i % 13 = 0 THEN '2025-06-15T10:00:00.900Z' " +
      "ELSE strftime('%Y-%m-%dT%H:%M:%fZ', '2025-06-01', printf('%+d minutes', (i * 7919) % 600000 - 200000)) END FROM n",
  );
  // Memory states with few distinct stabilities, difficulties and review days, so the problem ranking has
  // ties; and states the insights must leave out: empty, not JSON, not an object, an unreadable due.
  await database.execute(
    'UPDATE cards SET fsrs_state = CASE ' +
      "WHEN rowid % 29 = 0 THEN '' WHEN rowid % 31 = 0 THEN 'not json' WHEN rowid % 37 = 0 THEN '[2]' " +
      "WHEN rowid % 43 = 0 THEN json_object('due', 'soon', 'stability', 3, 'difficulty', 5, 'lapses', 0, 'state', 2, 'last_review', '2025-05-01T00:00:00.000Z') " +
      "WHEN rowid % 41 = 0 THEN json_object('due', '2025-06-01T00:00:00.000Z', 'stability', 0, 'difficulty', 0, 'lapses', 0, 'state', 0) " +
      "WHEN rowid % 47 = 0 THEN json_object('due', '2025-06-01T00:00:00.000Z', 'stability', 2, 'difficulty', 7, 'lapses', 3, 'state', 2) " +
      // States SQLite would read otherwise than JSON.parse: a key twice, an escaped key, booleans, a nested
      // copy, a state as text, review moments in other forms; the stability JSON.parse sees makes a problem.
      'WHEN rowid % 59 = 0 THEN \'{"due":"2025-06-01T00:00:00.000Z","stability":90,"difficulty":4,"lapses":0,"state":2,"last_review":"2025-05-01T00:00:00.000Z","stability":0.2}\' ' +
      'WHEN rowid % 61 = 0 THEN \'{"due":"2025-06-01T00:00:00.000Z","stability":90,"difficulty":4,"lapses":0,"state":2,"last_review":"2025-05-01T00:00:00.000Z","st\\u0061bility":0.3}\' ' +
      'WHEN rowid % 67 = 0 THEN \'{"due":"2025-06-01T00:00:00.000Z","stability":0.4,"difficulty":4,"lapses":0,"state":true,"last_review":"2025-05-01T00:00:00.000Z"}\' ' +
      'WHEN rowid % 71 = 0 THEN \'{"due":"2025-06-01T00:00:00.000Z","extra":{"stability":90},"difficulty":4,"lapses":0,"state":2,"last_review":"2025-05-01T00:00:00.000Z"}\' ' +
      "WHEN rowid % 73 = 0 THEN json_object('due', '2025-06-01T00:00:00.000Z', 'stability', 0.5, 'difficulty', 6, 'lapses', 1, 'state', 'Review', 'last_review', '2025-05-01T00:00:00.000Z') " +
      "WHEN rowid % 79 = 0 THEN json_object('due', '2025-06-01T00:00:00.000Z', 'stability', 0.6, 'difficulty', 6, 'lapses', 1, 'state', 2, 'last_review', '2025-05-01') " +
      "WHEN rowid % 83 = 0 THEN json_object('due', '2025-06-01T00:00:00.000Z', 'stability', 0.7, 'difficulty', 6, 'lapses', 1, 'state', 2, 'last_review', '2025-05-01T06:00:00') " +
      "WHEN rowid % 89 = 0 THEN json_object('due', '2025-06-01T00:00:00.000Z', 'stability', '2', 'difficulty', 6, 'lapses', 1, 'state', 2, 'last_review', '2025-05-01T00:00:00.000Z') " +
      "WHEN rowid % 97 = 0 THEN json_object('due', '2025-06-01T00:00:00.000Z', 'stability', 0.004, 'difficulty', 6, 'lapses', 2.0, 'state', 2.0, 'last_review', '2025-02-30T24:00:00.000Z') " +
      "ELSE json_object('due', '2025-06-01T00:00:00.000Z', 'stability', 1 + rowid % 5 * 4.5, 'difficulty', 1 + rowid % 3 * 2.25, " +
      "'lapses', rowid % 4, 'state', 2 + rowid % 2, 'last_review', CASE WHEN rowid % 53 = 0 THEN NULL " +
      "ELSE strftime('%Y-%m-%dT%H:%M:%fZ', '2025-05-20T06:00:00.000Z', printf('-%d days', rowid % 9)) END) END " +
      'WHERE next_review_at IS NOT NULL',
  );
  // Due dates in forms JavaScript reads otherwise than SQLite, or not at all: local time, no milliseconds, a day
  // past the month's end, hour 24, text, and one on the moment's millisecond.
  await database.execute(
    "UPDATE cards SET next_review_at = CASE rowid % 6 WHEN 0 THEN '2025-06-15 10:30:00' WHEN 1 THEN '2025-06-16T10:00:00Z' " +
      "WHEN 2 THEN '2025-06-31T12:00:00.000Z' WHEN 3 THEN '2025-06-17T24:30:00.000Z' WHEN 4 THEN 'soon' ELSE '2025-06-15T10:00:00.000Z' END " +
      'WHERE rowid IN (12, 25, 38, 51, 64, 77, 90, 103, 116, 129, 142, 155)',
  );
  // A card whose deck row is gone (written without the foreign-key check, as old files may hold).
  await database.execute('PRAGMA foreign_keys = OFF');
  await database.execute(
    "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('orphan', 'deck-gone', 'f', 'b', '2024-01-01T00:00:00.000Z')",
  );
  await database.execute('PRAGMA foreign_keys = ON');
  // Two years of reviews at every time of day, with a gap every 23 days; then the clock-change reviews.
  await database.execute(
    'WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3999) ' +
      'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
      "SELECT printf('spread-%05d', i), printf('card-%03d', i % 300), 1 + (i * 5) % 4, at, at, 2, 2, '{}' FROM " +
      "(SELECT i, strftime('%Y-%m-%dT%H:%M:%fZ', '2024-06-01', printf('+%d seconds', i * 17171), printf('+%d.%03d seconds', 0, i % 1000)) AS at FROM n) " +
      'WHERE CAST(julianday(at) AS INTEGER) % 23 <> 0',
  );
  await database.execute(
    'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
      "SELECT printf('edge-%05d', key), printf('card-%03d', (key * 11) % 300), 1 + key % 4, value, value, 2, 2, '{}' FROM json_each($1)",
    [JSON.stringify(reviewsAroundClockChanges())],
  );
  // Ratings outside 1 to 4 count in the totals but in no rating share.
  await database.execute(
    'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ' +
      "('odd-1', 'card-001', 2.5, '2025-06-14T10:00:00.000Z', '2025-06-14T10:00:00.000Z', 2, 2, '{}'), " +
      "('odd-2', 'card-002', 7, '2025-06-15T09:00:00.000Z', '2025-06-15T09:00:00.000Z', 2, 2, '{}'), " +
      "('odd-3', 'orphan', 0, '2025-06-15T09:30:00.000Z', '2025-06-15T09:30:00.000Z', 2, 2, '{}')",
  );
}

// A memory state as the scheduler writes it, reviewed the given number of days before the moment 2025-06-15T10:00Z.
function reviewState(stability: number, daysAgo: number, extra: Record<string, unknown> = {}): string {
  const lastReview = new Date(Date.parse('2025-06-15T10:00:00.000Z') - daysAgo * 86_400_000).toISOString();
  return JSON.stringify({
    due: '2025-06-20T00:00:00.000Z',
    stability,
    difficulty: 5,
    lapses: 0,
    state: 2,
    last_review: lastReview,
    ...extra,
  });
}

interface ScenarioCard {
  state: string | null;
  ratings?: Array<number | string>;
  due?: string | null;
  // Columns stored as blobs instead, as the host hands them to the page: as arrays of bytes.
  blobs?: ReadonlyArray<'fsrs_state' | 'next_review_at' | 'rating'>;
}

// Near the recall threshold ten days after a review: 0.79999943, exactly 0.8, and 0.80000006.
const BELOW_THRESHOLD = 3.0157;
const AT_THRESHOLD = 3.015718;
const ABOVE_THRESHOLD = 3.01572;

const weak = (stability: number, ratings: number[] = [3]): ScenarioCard => ({ state: reviewState(stability, 10), ratings });
const lastAgain: ScenarioCard = { state: reviewState(40, 1), ratings: [3, 1] };

// Small collections in which the cards a pre-filter must not lose decide the problem list.
const PROBLEM_SCENARIOS: Array<[string, ScenarioCard[]]> = [
  [
    'the fifth card just below the recall threshold, with a tie broken by difficulty',
    [
      lastAgain,
      lastAgain,
      weak(1),
      { state: reviewState(BELOW_THRESHOLD, 10, { difficulty: 4 }), ratings: [3] },
      { state: reviewState(BELOW_THRESHOLD, 10, { difficulty: 6 }), ratings: [3] },
      weak(AT_THRESHOLD),
      weak(ABOVE_THRESHOLD),
      { state: reviewState(60, 2, { lapses: 3 }), ratings: [3] },
    ],
  ],
  [
    'cards at the threshold are no problems, many lapses are',
    [
      lastAgain,
      lastAgain,
      weak(1),
      weak(AT_THRESHOLD),
      weak(AT_THRESHOLD),
      weak(ABOVE_THRESHOLD),
      { state: reviewState(60, 2, { lapses: 3 }) },
      { state: reviewState(90, 2, { lapses: 2 }) },
    ],
  ],
  [
    'equal cards in rowid order, and again counts breaking a tie of last Again ratings',
    [
      ...Array.from({ length: 7 }, () => weak(2, [3, 1, 3])),
      ...Array.from({ length: 3 }, (_, index) => ({ state: reviewState(30, 5), ratings: [...Array(index).fill(1), 1] })),
    ],
  ],
  [
    'states SQLite reads otherwise than JSON.parse, against weak but ordinary problems',
    [
      weak(1.5),
      weak(1.6),
      weak(1.7),
      weak(1.8),
      weak(1.9),
      { state: reviewState(90, 10).replace('"last_review"', '"stability":0.2,"last_review"') },
      { state: reviewState(0.2, 10).replace('"stability":0.2', '"stability":90,"st\\u0061bility":0.2') },
      { state: reviewState(0.3, 10).replace('"state":2', '"state":true') },
      { state: reviewState(90, 10).replace('"stability":90', '"extra":{"stability":0.2}') },
      { state: reviewState(0.3, 10).replace('"state":2', '"state":"Review"') },
      { state: reviewState(0.3, 10).replace(/"last_review":"[^"]*"/, '"last_review":"2025-06-05"') },
      { state: reviewState(0.3, 10).replace(/"last_review":"[^"]*"/, '"last_review":"2025-06-05T10:00:00"') },
      { state: reviewState(0.3, 10).replace(/"last_review":"[^"]*"/, '"last_review":"2025-06-05T24:30:00.000Z"') },
      { state: reviewState(0.3, 10).replace('"lapses":0', '"lapses":true') },
      { state: reviewState(0.004, 10) },
      { state: reviewState(0.3, 10), ratings: [1, 'x'] },
      { state: reviewState(0.3, 10), due: '2025-06-15 10:00:00' },
      { state: reviewState(0.3, 10).replace('"stability":0.3', '"stability":"0.3"') },
      { state: 'not json' },
      { state: `${reviewState(90, 10)}\u0000x` },
      { state: '' },
      { state: null },
      { state: reviewState(0.3, 10), ratings: [1], blobs: ['rating'] },
      { state: reviewState(0.3, 10), due: '5', blobs: ['next_review_at'] },
      { state: '{}', blobs: ['fsrs_state'] },
    ],
  ],
];

async function seedScenario(cards: readonly ScenarioCard[]): Promise<void> {
  const database = await getDatabase();
  for (const table of ['reviews', 'cards']) await database.execute(`DELETE FROM ${table}`);
  for (const [index, card] of cards.entries()) {
    const id = `scenario-${String(index).padStart(2, '0')}`;
    await database.execute(
      "INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at) VALUES ($1, 'deck-01', $2, 'b', '2024-01-01T00:00:00.000Z', $3, $4)",
      [id, `front ${index}`, card.state, card.due === undefined ? '2025-06-20T00:00:00.000Z' : card.due],
    );
    for (const [order, rating] of (card.ratings ?? []).entries()) {
      const at = new Date(Date.parse('2025-06-01T00:00:00.000Z') + order * 3_600_000).toISOString();
      await database.execute(
        "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ($1, $2, $3, $4, $4, 2, 2, '{}')",
        [`${id}-${order}`, id, rating, at],
      );
    }
    for (const column of card.blobs ?? []) {
      // The byte 1 reads as the number 1 once the host has made it an array.
      if (column === 'rating') await database.execute("UPDATE reviews SET rating = X'01' WHERE card_id = $1", [id]);
      else await database.execute(`UPDATE cards SET ${column} = CAST(${column} AS BLOB) WHERE id = $1`, [id]);
    }
  }
}

describe.skipIf(executable === null).each(TIME_ZONES)(
  'the page reads give what the reference statements give in %s',
  (timeZone) => {
    const host = useTestHostLifecycle(executable!, { timeZone });
    const MOMENTS = momentsIn(timeZone);

    beforeAll(async () => {
      clearPageData(host());
      await seedCollection();
    });

    it.each(MOMENTS.map((moment) => [moment.toISOString(), moment] as const))(
      'overview, weekly progress, next due cards and statistics at %s',
      async (_, now) => {
        for (const limit of [4, 30, 400]) {
          expect(await listNextDueCards(limit, now)).toEqual(await referenceListNextDueCards(limit, now));
        }
        expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
        expect(progressFigures(await loadWeeklyProgress('de-DE', now))).toEqual(await referenceLoadWeeklyProgress(now));
        expect(await loadStatisticsOverview(now)).toEqual(await referenceLoadStatisticsOverview(now));
        const insights = await loadFsrsInsights('de-DE', 'Heute', now);
        expect(insights.problemCards).toHaveLength(5);
        expect(insightFigures(insights)).toEqual(await referenceLoadFsrsInsights(now));
      },
    );

    it('calendar months, with their streak, across two years', async () => {
      const now = new Date('2025-10-26T12:00:00.000Z');
      for (let month = 0; month < 26; month += 1) {
        const [year, monthIndex] = [2024 + Math.floor((5 + month) / 12), (5 + month) % 12];
        expect(await loadCalendarMonth(year, monthIndex, now)).toEqual(await referenceLoadCalendarMonth(year, monthIndex, now));
      }
    });

    it('a streak of more than a year', async () => {
      const database = await getDatabase();
      await database.execute(
        'WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) ' +
          'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          "SELECT printf('daily-%03d', i), 'card-005', 3, at, at, 2, 2, '{}' FROM " +
          "(SELECT i, strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01T12:00:00.000Z', printf('-%d hours', i * 24)) AS at FROM n)",
      );
      for (const now of [new Date('2026-01-01T13:00:00.000Z'), new Date('2026-01-02T13:00:00.000Z')]) {
        expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
        expect(await loadCalendarMonth(2025, 11, now)).toEqual(await referenceLoadCalendarMonth(2025, 11, now));
      }
      // The run that begins with the very first review.
      await database.execute("DELETE FROM reviews WHERE id NOT LIKE 'daily-%'");
      const now = new Date('2026-01-01T13:00:00.000Z');
      expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
      expect(await loadCalendarMonth(2025, 11, now)).toEqual(await referenceLoadCalendarMonth(2025, 11, now));
      expect((await loadOverview(now)).streakDays).toBe(500);
    });

    it('review moments in every form SQLite reads as a date, and in none', async () => {
      const database = await getDatabase();
      // Near local midnights of the zones above, on the first day of a week, on clock-change days and past
      // the years in which the page's local days and SQLite's agree.
      const instants = [
        '2025-06-14T13:20:00.250Z',
        '2025-06-14T18:29:59.000Z',
        '2025-06-14T21:45:00.000Z',
        '2025-06-14T22:30:00.000Z',
        '2025-06-15T03:55:00.000Z',
        '2025-06-15T04:10:00.000Z',
        '2025-06-08T22:30:00.000Z',
        '2025-03-29T23:30:00.000Z',
        '2025-10-25T22:30:00.000Z',
        '2025-10-26T12:00:00.000Z',
      ];
      const forms = [
        "strftime('%Y-%m-%d %H:%M:%S', value)",
        "strftime('%Y-%m-%d %H:%M:%f', value)",
        "strftime('%Y-%m-%dT%H:%M:%S', value)",
        "strftime('%Y-%m-%dT%H:%M', value)",
        "strftime('%Y-%m-%dT%H:%M:%SZ', value)",
        "strftime('%Y-%m-%dT%H:%M:%S', value) || '.5Z'",
        "strftime('%Y-%m-%dT%H:%M:%f', value, '+2 hours') || '+02:00'",
        "strftime('%Y-%m-%dT%H:%M:%f', value, '-330 minutes') || '-05:30'",
        'lower(value)',
        'CAST(julianday(value) AS TEXT)',
        'CAST(value AS BLOB)',
      ];
      await database.execute(
        'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          `SELECT printf('form-%02d-%02d', f.key, i.key), printf('card-%03d', (f.key * 17 + i.key) % 300), 1 + (f.key + i.key) % 4, ` +
          `CASE f.key ${forms.map((form, index) => `WHEN ${index} THEN ${form.replaceAll('value', 'i.value')}`).join(' ')} END, '2025-06-15T10:00:00.000Z', 2, 2, '{}' ` +
          'FROM json_each($1) i, json_each($2) f',
        [JSON.stringify(instants), JSON.stringify(forms)],
      );
      const others = [
        'garbage',
        '',
        '2025-06-15',
        '2025-06-14T24:00:00.000Z',
        '2025-02-29T10:00:00.000Z',
        '2025-06-31T12:00:00.000Z',
        '1969-12-31T23:30:00.000Z',
        '1970-01-01T23:30:00.000Z',
        '2037-12-31T12:00:00.000Z',
        '2040-01-01T00:30:00.000Z',
      ];
      await database.execute(
        'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          "SELECT printf('other-%02d', key), 'card-007', 1 + key % 4, value, value, 2, 2, '{}' FROM json_each($1)",
        [JSON.stringify(others)],
      );
      for (const now of [...MOMENTS, new Date('2025-06-15T23:00:00.000Z'), new Date('2025-03-30T09:00:00.000Z')]) {
        expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
        expect(progressFigures(await loadWeeklyProgress('de-DE', now))).toEqual(await referenceLoadWeeklyProgress(now));
        expect(await loadStatisticsOverview(now)).toEqual(await referenceLoadStatisticsOverview(now));
        expect(insightFigures(await loadFsrsInsights('en-US', 'Today', now))).toEqual(await referenceLoadFsrsInsights(now));
      }
      const now = new Date('2025-06-15T12:00:00.000Z');
      for (const [year, monthIndex] of [
        [2025, 5],
        [2025, 2],
        [2025, 9],
        [1969, 11],
        [1970, 0],
        [2037, 11],
        [2040, 0],
      ]) {
        expect(await loadCalendarMonth(year, monthIndex, now)).toEqual(await referenceLoadCalendarMonth(year, monthIndex, now));
      }
    });

    it('an empty review log', async () => {
      const database = await getDatabase();
      await database.execute('DELETE FROM reviews');
      const now = MOMENTS[0];
      expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
      expect(await loadStatisticsOverview(now)).toEqual(await referenceLoadStatisticsOverview(now));
      expect(insightFigures(await loadFsrsInsights('en-US', 'Today', now))).toEqual(await referenceLoadFsrsInsights(now));
      expect(await loadCalendarMonth(2025, 5, now)).toEqual(await referenceLoadCalendarMonth(2025, 5, now));
    });

    it('due moments in forms SQLite reads otherwise than by their text', async () => {
      const database = await getDatabase();
      const moments = [
        '2025-06-15 10:00:00',
        '2025-06-15T10:00:01Z',
        '2025-06-15T12:00:00.000+02:00',
        '2025-06-15T10:00:00.5Z',
        '2025-06-15t10:00:00.000z',
        '2025-06-15',
        '2460841.91666',
        '1750000000',
        'not a date',
        '',
        '2025-02-29T10:00:00.000Z',
        '2024-02-29T10:00:00.000Z',
        '2025-04-31T00:00:00.000Z',
        '2025-06-15T24:00:00.000Z',
        '2025-13-01T00:00:00.000Z',
        '2025-00-10T00:00:00.000Z',
        '2025-06-00T00:00:00.000Z',
        '2025-05-31T23:59:59.999Z',
        '2025-06-30T00:00:00.000Z',
        '2025-06-15T09:59:59.999Z',
        '2025-06-15T10:00:01.000Z',
      ];
      await database.execute(
        "INSERT INTO decks (id, name, created_at) VALUES ('deck-odd', 'Odd', '2024-01-01T00:00:00.000Z'), " +
          "('deck-odd-only', 'Odd only', '2024-01-01T00:00:00.000Z')",
      );
      await database.execute(
        'INSERT INTO cards (id, deck_id, front, back, created_at, next_review_at) ' +
          "SELECT printf('odd-%02d', key), CASE WHEN key % 3 = 0 THEN 'deck-odd-only' ELSE 'deck-odd' END, 'f', 'b', " +
          "'2024-03-01T00:00:00.000Z', value FROM json_each($1)",
        [JSON.stringify(moments)],
      );
      await database.execute(
        'INSERT INTO cards (id, deck_id, front, back, created_at, next_review_at) VALUES ' +
          "('odd-blob', 'deck-odd', 'f', 'b', '2024-03-01T00:00:00.000Z', CAST('2025-06-15T10:00:00.000Z' AS BLOB)), " +
          "('odd-new', 'deck-odd', 'f', 'b', '2023-01-01T00:00:00.000Z', NULL)",
      );
      const around = [
        '2025-06-15T10:00:00.999Z',
        '2025-06-15T10:00:01.000Z',
        '2025-03-01T00:00:00.000Z',
        '2024-02-29T10:00:00.000Z',
      ];
      for (const now of [...MOMENTS, ...around.map((moment) => new Date(moment))]) {
        expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
        expect(await loadStatisticsOverview(now)).toEqual(await referenceLoadStatisticsOverview(now));
        expect(insightFigures(await loadFsrsInsights('en-US', 'Today', now))).toEqual(await referenceLoadFsrsInsights(now));
      }
    });

    it.each(PROBLEM_SCENARIOS)('problem cards: %s', async (_, cards) => {
      await seedScenario(cards);
      const now = MOMENTS[0];
      expect(insightFigures(await loadFsrsInsights('en-US', 'Today', now))).toEqual(await referenceLoadFsrsInsights(now));
    });

    // The statistics cut the cards into parts by rowid; gaps and the ends of the 64-bit range must not lose or repeat one.
    it.each([
      ['spread out', ['1', '5', '1000000', '1000000000000', '9007199254740991']],
      ['at the ends of what a double holds exactly', ['-9007199254740991', '-5', '0', '9007199254740991']],
      ['one card', ['42']],
    ])('cards with rowids %s', async (_, rowids) => {
      const cards = PROBLEM_SCENARIOS.flatMap(([, scenario]) => scenario).slice(0, rowids.length);
      await seedScenario(cards);
      const database = await getDatabase();
      // Out of the way first, so that no target rowid is still taken by another scenario card.
      await database.execute("UPDATE cards SET rowid = rowid + 777000000 WHERE id LIKE 'scenario-%'");
      for (const [index, rowid] of rowids.entries()) {
        await database.execute(`UPDATE cards SET rowid = ${rowid} WHERE id = $1`, [`scenario-${String(index).padStart(2, '0')}`]);
      }
      const now = MOMENTS[0];
      expect(insightFigures(await loadFsrsInsights('en-US', 'Today', now))).toEqual(await referenceLoadFsrsInsights(now));
      expect(await loadStatisticsOverview(now)).toEqual(await referenceLoadStatisticsOverview(now));
    });

    // Daily reviews at noon UTC from the first day to the last, without the gap days; `older` are reviews stored in
    // other forms before them. A streak found once sizes the next probe, so a longer and a shorter one follow it.
    it.each([
      ['across a leap day, back to the very first review', '2023-12-01', [], [], 696],
      [
        'reaching back through reviews SQLite dates itself',
        '2025-01-01',
        [],
        ['2024-12-30 12:00:00', '2024-12-31T12:00:00Z'],
        301,
      ],
      [
        'ended by a day long ago, with a review before the ranged years',
        '2022-01-01',
        ['2023-06-01'],
        ['1969-12-31T23:30:00.000Z'],
        878,
      ],
      ['of a few days after a long one', '2025-10-22', [], [], 5],
    ])('a current streak %s', async (_, firstDay, gapDays, older, streakDays) => {
      const database = await getDatabase();
      await database.execute('DELETE FROM reviews');
      await database.execute(
        "INSERT OR IGNORE INTO cards (id, deck_id, front, back, created_at) VALUES ('streak-card', 'deck-01', 'f', 'b', '2020-01-01T00:00:00.000Z')",
      );
      await database.execute(
        "WITH RECURSIVE n(day) AS (SELECT date($1) UNION ALL SELECT date(day, '+1 day') FROM n WHERE day < '2025-10-26') " +
          'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          "SELECT 'day-' || day, 'streak-card', 3, day || 'T12:00:00.000Z', day || 'T12:00:00.000Z', 2, 2, '{}' FROM n " +
          'WHERE day NOT IN (SELECT value FROM json_each($2))',
        [firstDay, JSON.stringify(gapDays)],
      );
      await database.execute(
        'INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) ' +
          "SELECT 'older-' || key, 'streak-card', 3, value, value, 2, 2, '{}' FROM json_each($1)",
        [JSON.stringify(older)],
      );
      // The day of the last review, and in every zone the day after it.
      for (const now of [new Date('2025-10-26T13:00:00.000Z'), new Date('2025-10-27T23:00:00.000Z')]) {
        expect(overviewFigures(await loadOverview(now))).toEqual(await referenceLoadOverview(now));
        expect(await loadCalendarMonth(2025, 9, now)).toEqual(await referenceLoadCalendarMonth(2025, 9, now));
      }
      expect((await loadOverview(new Date('2025-10-26T13:00:00.000Z'))).streakDays).toBe(streakDays);
    });
  },
);

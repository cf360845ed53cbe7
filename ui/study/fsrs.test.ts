import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type FsrsCard, FsrsState, RATINGS, Rating, parseFsrsCard, serializeFsrsCard } from './fsrsCard';
import { createScheduler, previewRatings, retrievabilityAt, scheduleReview } from './fsrsScheduler';

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;
const RETENTION = 0.9;
const start = new Date('2025-03-01T10:00:00.000Z');
const later = (base: Date, ms: number) => new Date(base.getTime() + ms);

/** Rates like the page does: the state goes through its stored text between reviews. */
function rate(card: FsrsCard, rating: Rating, moment: Date, retention = RETENTION): FsrsCard {
  const { nextCard } = scheduleReview(card, rating, retention, moment);
  return parseFsrsCard(serializeFsrsCard(nextCard), moment);
}

const newCard = () => parseFsrsCard(null, start);
const reviewCard = () => rate(newCard(), Rating.Easy, start);

// Kiritimati is UTC+14: local dates differ from UTC dates around both test moments.
const originalTimeZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Pacific/Kiritimati';
});
afterAll(() => {
  process.env.TZ = originalTimeZone;
});

describe('outcome of one rating', () => {
  type Expected = { state: FsrsState; minutes: number; step?: number } | 'graduates';
  const learning = (minutes: number, step: number): Expected => ({ state: FsrsState.Learning, minutes, step });
  const relearning = (minutes: number): Expected => ({ state: FsrsState.Relearning, minutes });

  const before: Array<[string, () => { card: FsrsCard; moment: Date }]> = [
    ['New', () => ({ card: newCard(), moment: start })],
    ['Learning at step 0', () => ({ card: rate(newCard(), Rating.Again, start), moment: later(start, MINUTE) })],
    ['Learning at step 1', () => ({ card: rate(newCard(), Rating.Good, start), moment: later(start, 10 * MINUTE) })],
    [
      'Relearning',
      () => {
        const lapsed = rate(reviewCard(), Rating.Again, reviewCard().due);
        return { card: lapsed, moment: lapsed.due };
      },
    ],
    ['Review', () => ({ card: reviewCard(), moment: reviewCard().due })],
  ];
  const table: Record<string, [Expected, Expected, Expected, Expected]> = {
    New: [learning(1, 0), learning(6, 0), learning(10, 1), 'graduates'],
    'Learning at step 0': [learning(1, 0), learning(6, 0), learning(10, 1), 'graduates'],
    'Learning at step 1': [learning(1, 0), learning(6, 1), 'graduates', 'graduates'],
    Relearning: [relearning(10), relearning(15), 'graduates', 'graduates'],
    Review: [relearning(10), 'graduates', 'graduates', 'graduates'],
  };

  it.each(before.flatMap(([name, setup]) => RATINGS.map((rating) => [name, rating, setup] as const)))(
    '%s rated %i',
    (name, rating, setup) => {
      const { card, moment } = setup();
      const expected = table[name][rating - 1];
      const next = rate(card, rating, moment);
      expect(next.last_review).toEqual(moment);
      expect(next.reps).toBe(card.reps + 1);
      const lapse = card.state === FsrsState.Review && rating === Rating.Again;
      expect(next.lapses).toBe(card.lapses + (lapse ? 1 : 0));
      if (expected === 'graduates') {
        expect(next.state).toBe(FsrsState.Review);
        expect(Number.isInteger(next.scheduled_days)).toBe(true);
        expect(next.scheduled_days).toBeGreaterThanOrEqual(1);
        expect(next.due.getTime() - moment.getTime()).toBe(next.scheduled_days * DAY);
        return;
      }
      expect(next.state).toBe(expected.state);
      expect(next.due.getTime() - moment.getTime()).toBe(expected.minutes * MINUTE);
      expect(next.scheduled_days).toBe(0);
      if (expected.step !== undefined) expect(next.learning_steps).toBe(expected.step);
    },
  );

  it('previews the four ratings in order with the due moment each would give', () => {
    const previews = previewRatings(newCard(), RETENTION, start);
    expect(previews.map((preview) => preview.rating)).toEqual([1, 2, 3, 4]);
    expect(previews.slice(0, 3).map((preview) => (preview.due.getTime() - start.getTime()) / MINUTE)).toEqual([1, 6, 10]);
    expect(previews[3].due).toEqual(scheduleReview(newCard(), Rating.Easy, RETENTION, start).nextCard.due);
  });
});

describe('stored texts', () => {
  it('writes a never-rated card with its ten keys and a null last review', () => {
    expect(serializeFsrsCard(newCard())).toBe(
      '{"due":"2025-03-01T10:00:00.000Z","stability":0,"difficulty":0,"elapsed_days":0,"scheduled_days":0,"reps":0,"lapses":0,"learning_steps":0,"state":0,"last_review":null}',
    );
  });

  it('writes the state and the log of a first Good rating byte for byte', () => {
    const readAt = start;
    const reviewedAt = later(start, 5000);
    const { nextCard, reviewLogJson } = scheduleReview(parseFsrsCard(null, readAt), Rating.Good, RETENTION, reviewedAt);
    expect(serializeFsrsCard(nextCard)).toBe(
      '{"due":"2025-03-01T10:10:05.000Z","stability":2.3065,"difficulty":2.11810397,"elapsed_days":0,"scheduled_days":0,"reps":1,"lapses":0,"learning_steps":1,"state":1,"last_review":"2025-03-01T10:00:05.000Z"}',
    );
    expect(reviewLogJson).toBe(
      '{"rating":3,"state":0,"due":"2025-03-01T10:00:00.000Z","stability":0,"difficulty":0,"elapsed_days":0,"last_elapsed_days":0,"scheduled_days":0,"learning_steps":0,"review":"2025-03-01T10:00:05.000Z"}',
    );
  });

  it('keeps keys it does not know where they were stored', () => {
    const stored =
      '{"due":"2025-03-01T10:10:00.000Z","stability":2.3065,"origin":"import","difficulty":2.11810397,"elapsed_days":0,"scheduled_days":0,"reps":1,"lapses":0,"learning_steps":1,"state":1,"last_review":null,"tag":[1,2]}';
    const moment = new Date('2025-03-01T10:10:00.000Z');
    const next = serializeFsrsCard(scheduleReview(parseFsrsCard(stored, moment), Rating.Again, RETENTION, moment).nextCard);
    expect(Object.keys(JSON.parse(next))).toEqual([
      'due',
      'stability',
      'origin',
      'difficulty',
      'elapsed_days',
      'scheduled_days',
      'reps',
      'lapses',
      'learning_steps',
      'state',
      'last_review',
      'tag',
    ]);
    expect(next).toContain('"origin":"import"');
    expect(next).toContain('"last_review":"2025-03-01T10:10:00.000Z","tag":[1,2]}');
  });

  it('writes its own keys back in their fixed order when they were stored in another', () => {
    const stored =
      '{"state":2,"last_review":"2025-02-20T10:00:00.000Z","origin":"import","reps":3,"due":"2025-03-01T10:00:00.000Z","lapses":0,"stability":9,"difficulty":5,"learning_steps":0,"scheduled_days":9,"elapsed_days":2}';
    const moment = new Date('2025-03-01T10:00:00.000Z');
    const next = serializeFsrsCard(scheduleReview(parseFsrsCard(stored, moment), Rating.Good, RETENTION, moment).nextCard);
    expect(Object.keys(JSON.parse(next))).toEqual([
      'due',
      'stability',
      'origin',
      'difficulty',
      'elapsed_days',
      'scheduled_days',
      'reps',
      'lapses',
      'learning_steps',
      'state',
      'last_review',
    ]);
    expect(JSON.parse(next)).toMatchObject({ origin: 'import', reps: 4, state: 2, last_review: moment.toISOString() });
  });

  it('reads a missing or null last review as absent', () => {
    const rated = '"due":"2025-03-01T10:00:00.000Z","state":2,"stability":4,"difficulty":5';
    expect(parseFsrsCard(`{${rated},"last_review":null}`, start).last_review).toBeUndefined();
    expect(parseFsrsCard(`{${rated}}`, start)).not.toHaveProperty('last_review');
  });

  it.each(['{not json', 'null', '[]', '"text"', '42', '{"due":"2025-03-01T10:00:00.000Z"'])(
    'reads the stored text %s, which holds no state, as a never-rated card that can be rated',
    (stored) => {
      const card = parseFsrsCard(stored, start);
      expect(card).toEqual(newCard());
      expect(previewRatings(card, RETENTION, start)).toHaveLength(RATINGS.length);
      expect(scheduleReview(card, Rating.Good, RETENTION, start).nextCard.reps).toBe(1);
    },
  );

  it.each([1, 60, 86_400, 400 * 86_400])('rates a card whose last review lies %i s in the future as just reviewed', (ahead) => {
    const moment = new Date('2025-03-01T10:00:00.000Z');
    const future = later(moment, ahead * 1000).toISOString();
    for (const state of [FsrsState.Learning, FsrsState.Review, FsrsState.Relearning]) {
      const stored = `{"due":"${future}","stability":9,"difficulty":5,"elapsed_days":0,"scheduled_days":9,"reps":3,"lapses":0,"learning_steps":0,"state":${state},"last_review":"${future}"}`;
      const card = parseFsrsCard(stored, moment);
      expect(previewRatings(card, RETENTION, moment).every((preview) => preview.due.getTime() >= moment.getTime())).toBe(true);
      for (const rating of RATINGS) {
        const next = scheduleReview(card, rating, RETENTION, moment).nextCard;
        expect(next.last_review?.toISOString()).toBe(moment.toISOString());
        expect(Number.isFinite(next.stability)).toBe(true);
      }
      expect(retrievabilityAt(card, moment)).toBe(1);
    }
  });
});

describe('elapsed days', () => {
  const localMidnight = (moment: Date) => new Date(moment.getFullYear(), moment.getMonth(), moment.getDate()).getTime();
  const localDateDifference = (a: Date, b: Date) => Math.round((localMidnight(b) - localMidnight(a)) / DAY);

  it.each([
    ['across UTC midnight', '2025-03-01T23:59:00.000Z', '2025-03-02T00:01:00.000Z', 1],
    ['twenty hours apart on one UTC date', '2025-03-01T00:30:00.000Z', '2025-03-01T20:30:00.000Z', 0],
  ])('count UTC calendar dates %s', (_name, first, second, days) => {
    const firstMoment = new Date(first);
    expect(localDateDifference(firstMoment, new Date(second))).not.toBe(days); // the zone is really in effect
    const reviewed = rate(parseFsrsCard(null, firstMoment), Rating.Easy, firstMoment);
    const { nextCard, reviewLogJson } = scheduleReview(reviewed, Rating.Good, RETENTION, new Date(second));
    expect(nextCard.elapsed_days).toBe(days);
    expect(JSON.parse(reviewLogJson)).toMatchObject({
      elapsed_days: days,
      last_elapsed_days: 0,
      due: first,
      state: FsrsState.Review,
    });
  });
});

describe('target retention', () => {
  it.each([
    [0.7, 9.288],
    [0.9, 1],
    [0.95, 0.4026],
    [0.99, 0.0687],
  ])('gives the interval factor of %f', (retention, factor) => {
    expect(createScheduler(retention).interval_modifier).toBeCloseTo(factor, 3);
  });

  it('shortens the day intervals but not the minute steps', () => {
    const retentions = [0.7, 0.9, 0.95, 0.99];
    const card = reviewCard();
    const days = retentions.map((retention) => scheduleReview(card, Rating.Good, retention, card.due).nextCard.scheduled_days);
    expect([...days].sort((a, b) => b - a)).toEqual(days);
    expect(new Set(days).size).toBe(4);
    const steps = retentions.map((retention) => scheduleReview(newCard(), Rating.Hard, retention, start).nextCard.due.getTime());
    expect(new Set(steps).size).toBe(1);
  });
});

describe('retrievabilityAt', () => {
  const reviewed = (stability: number): FsrsCard => ({ ...reviewCard(), stability, last_review: start });
  it.each([
    ['a new card', newCard(), later(start, 3 * DAY), 0],
    ['stability 10 after 10 days', reviewed(10), later(start, 10 * DAY), 0.9],
    ['stability 10 after 10 days and 23 hours', reviewed(10), later(start, 10 * DAY + 23 * 60 * MINUTE), 0.9],
    ['a moment before the last review', reviewed(10), later(start, -2 * DAY), 1],
    ['no last review on record', { ...reviewed(10), last_review: undefined }, later(start, 30 * DAY), 1],
  ])('of %s', (_name, card, moment, expected) => {
    expect(retrievabilityAt(card, moment)).toBe(expected);
  });
});

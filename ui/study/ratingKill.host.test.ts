// The host killed at each request of a rating, before it is sent, while it is under way and once it is
// answered, then started
// again: the card keeps its old schedule and has no review row, or has its new schedule and exactly the
// one review row of that rating. A schedule never changes alone.
import { afterAll, describe, expect, it } from 'vitest';
import { closeDatabase, getDatabase } from '../data/database';
import { findTestHost, routePageTo } from '../data/testing/testHost';
import { KILL_PHASES, armRequestKill, type KillPhase } from '../data/testing/requestKill';
import { startTestHost, type RunningTestHost } from '../../tests/support/test-host.mjs';
import { Rating, parseFsrsCard } from './fsrsCard';
import { recordRating } from './recordRating';
import type { StudyCard } from './studyCard';

const executable = findTestHost();

interface StoredCard {
  fsrs_state: string | null;
  next_review_at: string | null;
  last_review_at: string | null;
}

interface StoredReview {
  reviewed_at: string;
  scheduled_at: string;
}

function studyCard(id: string): StudyCard {
  return {
    id,
    noteId: null,
    type: 'basic',
    templateKey: 'basic',
    noteContent: null,
    front: 'F',
    back: 'B',
    frontMedia: [],
    backMedia: [],
    fsrsCard: parseFsrsCard(null, new Date()),
  };
}

describe('a rating cut off by a crash of the host', () => {
  let host: RunningTestHost | undefined;
  let unroute = () => {};

  async function start(root?: string): Promise<void> {
    host = await startTestHost(executable, { root });
    unroute();
    unroute = routePageTo({ ...host, baseUrl: host.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
  }

  const armKill = (killAt: number, phase: KillPhase) => armRequestKill(() => host!.kill(), killAt, phase);

  async function storedCard(id: string): Promise<StoredCard> {
    const rows = await (
      await getDatabase()
    ).select<StoredCard>('SELECT fsrs_state, next_review_at, last_review_at FROM cards WHERE id = $1', [id]);
    return rows[0];
  }

  async function reviewsOf(id: string): Promise<StoredReview[]> {
    return (await getDatabase()).select<StoredReview>('SELECT reviewed_at, scheduled_at FROM reviews WHERE card_id = $1', [id]);
  }

  afterAll(async () => {
    await closeDatabase().catch(() => undefined);
    unroute();
    await host?.stop();
  });

  it('keeps the schedule and the review row together, wherever it is cut off', async () => {
    await start();
    const database = await getDatabase();
    await database.execute("INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Deck', '2026-01-01T00:00:00.000Z')");

    // One whole rating counts the requests a rating sends.
    await database.execute(
      "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('counted', 'deck', 'F', 'B', '2026-01-01T00:00:00.000Z')",
    );
    const counting = armKill(-1, 'before it is sent');
    await recordRating(studyCard('counted'), Rating.Good);
    const requests = counting.requests();
    unroute();
    unroute = routePageTo({ ...host!, baseUrl: host!.url, home: '', configDir: '', localDataDir: '', cacheDir: '' });
    expect(requests).toBeGreaterThanOrEqual(2);

    const outcomes = { kept: 0, saved: 0 };
    for (let killAt = 0; killAt < requests; killAt += 1) {
      for (const phase of KILL_PHASES) {
        const label = `request ${killAt} of ${requests}, ${phase}`;
        const id = `card-${killAt}-${KILL_PHASES.indexOf(phase)}`;
        await (
          await getDatabase()
        ).execute(
          "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ($1, 'deck', 'F', 'B', '2026-01-01T00:00:00.000Z')",
          [id],
        );
        const before = await storedCard(id);

        const kill = armKill(killAt, phase);
        const finished = await recordRating(studyCard(id), Rating.Good).then(
          () => true,
          () => false,
        );
        expect(kill.killed(), label).toBe(true);
        await closeDatabase().catch(() => undefined);
        await start(host!.folders.root);

        const after = await storedCard(id);
        const reviews = await reviewsOf(id);
        if (reviews.length === 0) {
          expect(finished, label).toBe(false);
          expect(after, label).toEqual(before);
          outcomes.kept += 1;
        } else {
          expect(reviews, label).toHaveLength(1);
          expect(after.last_review_at, label).toBe(reviews[0].reviewed_at);
          expect(after.next_review_at, label).toBe(reviews[0].scheduled_at);
          outcomes.saved += 1;
        }
        expect(await (await getDatabase()).select('PRAGMA integrity_check')).toEqual([{ integrity_check: 'ok' }]);
      }
    }
    expect(outcomes.kept).toBeGreaterThan(0);
    expect(outcomes.saved).toBeGreaterThan(0);
    console.info(`rating kills: ${outcomes.kept} kept the old schedule, ${outcomes.saved} saved the whole rating`);
  }, 300_000);
});

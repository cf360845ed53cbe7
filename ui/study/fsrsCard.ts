import { createEmptyCard } from 'ts-fsrs';
import { isJsonObject } from '../notes/content/jsonObject';

export const FsrsState = { New: 0, Learning: 1, Review: 2, Relearning: 3 } as const;
export type FsrsState = (typeof FsrsState)[keyof typeof FsrsState];

export const Rating = { Again: 1, Hard: 2, Good: 3, Easy: 4 } as const;
export type Rating = (typeof Rating)[keyof typeof Rating];

export const RATINGS: readonly Rating[] = [Rating.Again, Rating.Hard, Rating.Good, Rating.Easy];

/** The memory state of one card as stored in `cards.fsrs_state`; stored keys beyond these ride along in place. */
export interface FsrsCard {
  due: Date;
  stability: number;
  difficulty: number;
  elapsed_days: number;
  scheduled_days: number;
  reps: number;
  lapses: number;
  learning_steps: number;
  state: FsrsState;
  last_review?: Date;
  [storedKey: string]: unknown;
}

/** A never-rated card, due at the moment it is read. */
export function createEmptyFsrsCard(now: Date): FsrsCard {
  return createEmptyCard(now) as FsrsCard;
}

function readStoredState(text: string): Record<string, unknown> | null {
  try {
    const stored: unknown = JSON.parse(text);
    return isJsonObject(stored) ? stored : null;
  } catch {
    return null;
  }
}

/**
 * A stored text that holds no state at all (not JSON, or JSON that is not an object) reads as a
 * never-rated card: one odd card is shown and rated afresh rather than failing its session.
 */
export function parseFsrsCard(text: string | null, now: Date): FsrsCard {
  if (text === null || text === '') return createEmptyFsrsCard(now);
  return readStoredFsrsCard(text) ?? createEmptyFsrsCard(now);
}

/** The stored state, or null for a text that holds none; for readers that leave such a card out. */
export function readStoredFsrsCard(text: string): FsrsCard | null {
  const stored = readStoredState(text);
  if (stored === null) return null;
  // Assigning to the parsed object keeps every key where it was stored; the scheduler spreads it on.
  stored.due = new Date(stored.due as string);
  if ('last_review' in stored) {
    stored.last_review = stored.last_review == null ? undefined : new Date(stored.last_review as string);
  }
  return stored as FsrsCard;
}

// The order the state's own keys are always written in, whatever order a stored text had.
const STATE_KEYS: readonly string[] = [
  'due',
  'stability',
  'difficulty',
  'elapsed_days',
  'scheduled_days',
  'reps',
  'lapses',
  'learning_steps',
  'state',
  'last_review',
];

/** The state's own keys in their fixed order, each other key at the position it had. */
function writtenOrder(card: FsrsCard): string[] {
  const present = new Set(Object.keys(card));
  const own = STATE_KEYS.filter((key) => present.has(key));
  let next = 0;
  return Object.keys(card).map((key) => (STATE_KEYS.includes(key) ? own[next++] : key));
}

export function serializeFsrsCard(card: FsrsCard): string {
  const written = writtenOrder(card).map((key): [string, unknown] => {
    const value = card[key];
    return key === 'last_review' ? [key, value instanceof Date ? value.toISOString() : null] : [key, value];
  });
  return JSON.stringify(Object.fromEntries(written));
}

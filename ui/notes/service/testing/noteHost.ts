// The real test host with a fresh database holding one deck for every test, and the SQL reads the
// note tests judge the stored rows by.
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, vi } from 'vitest';
import { getDatabase } from '../../../data/database';
import { writeSavedDataRoot } from '../../../data/storageBootstrap';
import { resetPageData, useTestHostLifecycle } from '../../../data/testing/testHost';

export const DECK = 'deck-1';
export const CREATED_AT = '2025-01-01T10:00:00.000Z';
export const UPDATED_AT = '2025-01-02T10:00:00.000Z';
export const SOURCE_ROLE = 'image-occlusion-source';

export interface NoteRow {
  id: string;
  deck_id: string;
  type: string;
  content_json: string;
  created_at: string;
  updated_at: string;
}

export interface CardRow {
  id: string;
  deck_id: string;
  note_id: string | null;
  template_key: string;
  front: string;
  back: string;
  created_at: string;
  fsrs_state: string | null;
  next_review_at: string | null;
  last_review_at: string | null;
}

export interface NoteMediaRow {
  id: string;
  note_id: string;
  role: string;
  relative_path: string;
  mime_type: string;
  original_name: string;
  sort_order: number;
}

/** Registers the hooks of the enclosing describe block; the folder reads work once the host runs. */
export function useNoteHost(executable: string): { mediaFiles: () => string[] } {
  const host = useTestHostLifecycle(executable);

  // Only Date is faked, so time stamps are known while requests run as usual.
  beforeEach(async () => {
    vi.restoreAllMocks();
    vi.useFakeTimers({ toFake: ['Date'] });
    await writeSavedDataRoot(null);
    await resetPageData(host());
    await (await getDatabase()).execute('INSERT INTO decks (id, name, created_at) VALUES ($1, $1, $2)', [DECK, CREATED_AT]);
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  return {
    mediaFiles: () => {
      const folder = join(host().localDataDir, 'media');
      return existsSync(folder) ? readdirSync(folder).sort() : [];
    },
  };
}

export async function select<T>(query: string, values: (string | number)[] = []): Promise<T[]> {
  return (await getDatabase()).select<T>(query, values);
}

export const notes = () => select<NoteRow>('SELECT * FROM card_notes ORDER BY rowid');
export const cardsOf = (noteId: string) => select<CardRow>('SELECT * FROM cards WHERE note_id = $1 ORDER BY rowid', [noteId]);
export const noteMedia = () => select<NoteMediaRow>('SELECT * FROM note_media ORDER BY rowid');

export async function tableCounts(): Promise<Record<string, number>> {
  const counts: Record<string, number> = {};
  for (const table of ['card_notes', 'cards', 'note_media', 'card_media', 'reviews']) {
    const [row] = await select<{ count: number }>(`SELECT COUNT(*) AS count FROM ${table}`);
    counts[table] = Number(row.count);
  }
  return counts;
}

import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getDatabase } from '../../data/database';
import { writeSavedDataRoot } from '../../data/storageBootstrap';
import { findTestHost, resetPageData, useTestHostLifecycle } from '../../data/testing/testHost';
import {
  createDeck,
  deleteDeck,
  getDeck,
  listDecks,
  nextDeckSortOrder,
  saveDeckOrder,
  sortDecks,
  updateDeck,
  type Deck,
} from './decks';
import { createSubjectArea, deleteSubjectArea, listSubjectAreas, renameSubjectArea, saveSubjectAreaOrder } from './subjectAreas';
import { getDeckCoverPath, removeDeckCover, setDeckCover } from './deckCovers';

const executable = findTestHost();

function png(name: string, fill = 1): File {
  return new File([new Uint8Array([fill, fill, fill])], name, { type: 'image/png' });
}

async function run(query: string, values: (string | number | null)[] = []): Promise<void> {
  await (await getDatabase()).execute(query, values);
}

async function count(table: string): Promise<number> {
  const [row] = await (await getDatabase()).select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`);
  return Number(row.n);
}

async function insertDeck(id: string, areaId: string | null, sortOrder: number, createdAt: string): Promise<void> {
  await run('INSERT INTO decks (id, name, created_at, subject_area_id, sort_order) VALUES ($1, $1, $2, $3, $4)', [
    id,
    createdAt,
    areaId,
    sortOrder,
  ]);
}

async function insertArea(id: string, name: string, sortOrder = 0, createdAt = '2025-01-01T00:00:00.000Z'): Promise<void> {
  await run('INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES ($1, $2, $3, $4)', [
    id,
    name,
    sortOrder,
    createdAt,
  ]);
}

const placement = (decks: Deck[]) => decks.map((deck) => `${deck.name}:${deck.subjectAreaId ?? '-'}:${deck.sortOrder}`);

describe('decks and subject areas on the real host', () => {
  const host = useTestHostLifecycle(executable);
  const covers = () => {
    const folder = join(host().localDataDir, 'deck-covers');
    return existsSync(folder) ? readdirSync(folder) : [];
  };

  beforeEach(async () => {
    vi.restoreAllMocks();
    await writeSavedDataRoot(null);
    await resetPageData(host());
  });

  it('numbers new decks per group from 0 and moves an edited deck to the end of its new area', async () => {
    const area = await createSubjectArea('  Sprachen ');
    const other = await createSubjectArea('Medizin');
    expect([area.name, area.sortOrder, other.sortOrder]).toEqual(['Sprachen', 0, 1]);

    const a = await createDeck({ name: ' A ', description: ' eins ', subjectAreaId: area.id });
    const b = await createDeck({ name: 'B', description: '', subjectAreaId: area.id });
    const c = await createDeck({ name: 'C', description: '', subjectAreaId: null });
    const d = await createDeck({ name: 'D', description: '', subjectAreaId: '' });
    const e = await createDeck({ name: 'E', description: '', subjectAreaId: other.id });
    expect(a).toMatchObject({ name: 'A', description: 'eins', cardCount: 0, sortOrder: 0, coverPath: null });
    expect([b.sortOrder, c.sortOrder, d.sortOrder, d.subjectAreaId, e.sortOrder]).toEqual([1, 0, 1, null, 0]);
    expect(await nextDeckSortOrder(area.id)).toBe(2);
    expect(await nextDeckSortOrder('')).toBe(2);

    await updateDeck(a.id, { name: 'A2', description: ' neu ', subjectAreaId: other.id });
    await updateDeck(b.id, { name: 'B2', description: '' });
    await updateDeck(e.id, { name: 'E', description: '', subjectAreaId: other.id });
    expect(await getDeck(a.id)).toMatchObject({ name: 'A2', description: 'neu', subjectAreaId: other.id, sortOrder: 1 });
    expect(await getDeck(b.id)).toMatchObject({ name: 'B2', subjectAreaId: area.id, sortOrder: 1 });
    expect((await getDeck(e.id)).sortOrder).toBe(0);

    await expect(updateDeck('missing', { name: 'X', description: '' })).rejects.toThrow('Das Deck wurde nicht gefunden.');
    await expect(getDeck('missing')).rejects.toThrow('Das Deck wurde nicht gefunden.');
    await expect(createDeck({ name: '   ', description: '' })).rejects.toThrow('Der Deckname darf nicht leer sein.');
    await expect(updateDeck(a.id, { name: ' ', description: '' })).rejects.toThrow('Der Deckname darf nicht leer sein.');
    expect(await count('decks')).toBe(5);
  });

  it('lists decks by number with the newer deck first on a tie, and counts their cards', async () => {
    await insertDeck('old', null, 1, '2025-01-01T00:00:00.000Z');
    await insertDeck('new', null, 1, '2025-02-01T00:00:00.000Z');
    await insertDeck('first', 'area', 0, '2024-01-01T00:00:00.000Z');
    await run(
      "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('c1', 'old', 'q', 'a', 'x'), ('c2', 'old', 'q', 'a', 'x')",
    );

    const decks = await listDecks();
    expect(decks.map((deck) => [deck.id, deck.cardCount])).toEqual([
      ['first', 0],
      ['new', 0],
      ['old', 2],
    ]);
    expect(sortDecks([...decks].reverse()).map((deck) => deck.id)).toEqual(['first', 'new', 'old']);
  });

  it('orders areas by number then age, and refuses names that differ only in case', async () => {
    await insertArea('late', 'Later', 0, '2025-02-01T00:00:00.000Z');
    await insertArea('early', 'Earlier', 0, '2025-01-01T00:00:00.000Z');
    await insertArea('top', 'Top', -1);
    expect((await listSubjectAreas()).map((area) => area.id)).toEqual(['top', 'early', 'late']);
    expect((await createSubjectArea('Next')).sortOrder).toBe(1);

    await expect(createSubjectArea('later')).rejects.toMatch(/UNIQUE/);
    await expect(renameSubjectArea('top', 'EARLIER')).rejects.toMatch(/UNIQUE/);
    await expect(createSubjectArea('  ')).rejects.toThrow('Subject area name must not be empty.');
    await expect(renameSubjectArea('top', '')).rejects.toThrow('Subject area name must not be empty.');
    await renameSubjectArea('top', '  Oben  ');
    expect((await listSubjectAreas())[0].name).toBe('Oben');
  });

  it('stores many deck and area positions in one go and ignores empty lists', async () => {
    await insertArea('x', 'X', 0);
    await insertArea('y', 'Y', 1);
    await insertDeck('a', null, 0, '2025-01-01T00:00:00.000Z');
    await insertDeck('b', 'x', 0, '2025-01-01T00:00:00.000Z');
    await insertDeck('keep', 'x', 7, '2025-01-01T00:00:00.000Z');
    const decks = await listDecks();
    const moved = decks
      .filter((deck) => deck.id !== 'keep')
      .map((deck) =>
        deck.id === 'a' ? { ...deck, subjectAreaId: 'y', sortOrder: 3 } : { ...deck, subjectAreaId: null, sortOrder: 0 },
      );

    await saveDeckOrder(moved);
    await saveSubjectAreaOrder([
      { id: 'x', name: 'X', sortOrder: 1, createdAt: '' },
      { id: 'y', name: 'Y', sortOrder: 0, createdAt: '' },
    ]);
    await expect(saveDeckOrder([])).resolves.toBeUndefined();
    await expect(saveSubjectAreaOrder([])).resolves.toBeUndefined();

    expect(placement(sortDecks(await listDecks()))).toEqual(['b:-:0', 'a:y:3', 'keep:x:7']);
    expect((await listSubjectAreas()).map((area) => area.id)).toEqual(['y', 'x']);
  });

  it('deletes a deck with everything that hangs on it, and its area only when that was the last deck', async () => {
    await insertArea('area', 'Area');
    await insertDeck('gone', 'area', 0, '2025-01-01T00:00:00.000Z');
    await insertDeck('stays', 'area', 1, '2025-01-01T00:00:00.000Z');
    const seed = async (deck: string) => {
      await run(
        "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, 'cloze', '{}', 'x', 'x')",
        [`note-${deck}`, deck],
      );
      await run("INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ($1, $2, 'q', 'a', 'x', $3)", [
        `card-${deck}`,
        deck,
        `note-${deck}`,
      ]);
      await run(
        "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ($1, $2, 3, 'x', 'x', 0, 1, '{}')",
        [`review-${deck}`, `card-${deck}`],
      );
      await run(
        "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ($1, $2, 'front', 'media/a.png', 'image/png', 'a.png')",
        [`cm-${deck}`, `card-${deck}`],
      );
      await run(
        "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name) VALUES ($1, $2, 'image-occlusion-source', 'media/b.png', 'image/png', 'b.png')",
        [`nm-${deck}`, `note-${deck}`],
      );
    };
    await seed('gone');
    await seed('stays');
    await setDeckCover('gone', png('cover.png'));
    const coverPath = await getDeckCoverPath('gone');

    await deleteDeck('gone');

    for (const table of ['decks', 'card_notes', 'cards', 'reviews', 'card_media', 'note_media', 'subject_areas']) {
      expect([table, await count(table)]).toEqual([table, 1]);
    }
    expect(existsSync(join(host().localDataDir, coverPath!))).toBe(false);

    await deleteDeck('stays');
    expect(await count('subject_areas')).toBe(0);
    expect(await count('cards')).toBe(0);
  });

  it('removes the image files of a deleted deck once its rows are gone, keeping files other rows still name', async () => {
    const media = join(host().localDataDir, 'media');
    mkdirSync(media, { recursive: true });
    for (const name of ['front.png', 'back.png', 'occluded.png', 'shared.png']) writeFileSync(join(media, name), 'png');
    await insertDeck('gone', null, 0, '2025-01-01T00:00:00.000Z');
    await insertDeck('stays', null, 1, '2025-01-01T00:00:00.000Z');
    const note = (id: string, deck: string) =>
      run(
        "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, 'basic', '{}', 'x', 'x')",
        [id, deck],
      );
    const card = (id: string, deck: string, noteId: string) =>
      run("INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ($1, $2, 'q', 'a', 'x', $3)", [
        id,
        deck,
        noteId,
      ]);
    const cardImage = (id: string, cardId: string, path: string) =>
      run(
        "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ($1, $2, 'front', $3, 'image/png', 'x.png')",
        [id, cardId, path],
      );
    await note('n-gone', 'gone');
    await card('c-gone', 'gone', 'n-gone');
    await note('n-stays', 'stays');
    await card('c-stays', 'stays', 'n-stays');
    await cardImage('m-front', 'c-gone', 'media/front.png');
    await cardImage('m-back', 'c-gone', 'media/back.png');
    await cardImage('m-missing', 'c-gone', 'media/never-written.png');
    await cardImage('m-shared-gone', 'c-gone', 'media/shared.png');
    await cardImage('m-shared-stays', 'c-stays', 'media/shared.png');
    await run(
      "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name) VALUES ('nm', 'n-gone', 'image-occlusion-source', 'media/occluded.png', 'image/png', 'o.png')",
    );
    const warnings = vi.spyOn(console, 'warn').mockImplementation(() => undefined);

    await deleteDeck('gone');

    expect(readdirSync(media)).toEqual(['shared.png']);
    expect(await count('card_media')).toBe(1);
    expect(warnings.mock.calls.map((call) => call[1])).toEqual(['media/never-written.png']);
    warnings.mockRestore();
  });

  it('keeps a deck-less area when the deck only moved away', async () => {
    const area = await createSubjectArea('Area');
    const deck = await createDeck({ name: 'D', description: '', subjectAreaId: area.id });
    const other = await createDeck({ name: 'O', description: '', subjectAreaId: null });
    await updateDeck(deck.id, { name: 'D', description: '', subjectAreaId: null });
    await deleteDeck(other.id);
    expect((await listSubjectAreas()).map((a) => a.name)).toEqual(['Area']);
  });

  it('ungroups the decks of a deleted area and numbers all ungrouped decks by number, newest first', async () => {
    await insertArea('area', 'Area');
    await insertDeck('u0', null, 0, '2025-01-01T00:00:00.000Z');
    await insertDeck('u2', null, 2, '2025-01-01T00:00:00.000Z');
    await insertDeck('a0', 'area', 0, '2025-03-01T00:00:00.000Z');
    await insertDeck('a2', 'area', 2, '2025-02-01T00:00:00.000Z');
    await insertDeck('other', 'other', 5, '2025-01-01T00:00:00.000Z');

    await deleteSubjectArea('area');

    expect(await count('subject_areas')).toBe(0);
    expect(placement(sortDecks(await listDecks()))).toEqual(['a0:-:0', 'u0:-:1', 'a2:-:2', 'u2:-:3', 'other:other:5']);
  });

  it('stores, replaces and removes a cover, and a refused file changes nothing', async () => {
    const deck = await createDeck({ name: 'D', description: '' });
    await setDeckCover(deck.id, png('first.png', 1));
    const first = await getDeck(deck.id);
    expect(first).toMatchObject({ coverMimeType: 'image/png', coverOriginalName: 'first.png' });
    expect(first.coverPath).toMatch(/^deck-covers\/[0-9a-f-]{36}\.png$/);

    await setDeckCover(deck.id, new File([new Uint8Array([2])], 'second.jpeg', { type: 'image/jpeg' }));
    const second = await getDeck(deck.id);
    expect(second).toMatchObject({ coverMimeType: 'image/jpeg', coverOriginalName: 'second.jpeg' });
    expect(covers()).toEqual([second.coverPath!.slice('deck-covers/'.length)]);

    await expect(setDeckCover(deck.id, new File(['x'], 'anim.gif', { type: 'image/gif' }))).rejects.toThrow(
      'Only PNG, JPEG and WebP are supported.',
    );
    expect((await getDeck(deck.id)).coverPath).toBe(second.coverPath);

    await removeDeckCover(deck.id);
    expect(await getDeck(deck.id)).toMatchObject({ coverPath: null, coverMimeType: null, coverOriginalName: null });
    expect(covers()).toEqual([]);
  });

  describe('a failing later statement undoes the earlier ones', () => {
    async function failOn(event: string, table: string): Promise<void> {
      await run(`CREATE TRIGGER test_failure ${event} ON ${table} BEGIN SELECT RAISE(ABORT, 'injected failure'); END`);
    }

    it('deleting the last deck of an area: the deck, the area and the cover file stay', async () => {
      const area = await createSubjectArea('Area');
      const deck = await createDeck({ name: 'D', description: '', subjectAreaId: area.id });
      await setDeckCover(deck.id, png('cover.png'));
      const [coverFile] = covers();
      await failOn('BEFORE DELETE', 'subject_areas');

      await expect(deleteDeck(deck.id)).rejects.toMatch(/injected failure/);
      expect(await count('decks')).toBe(1);
      expect(await count('subject_areas')).toBe(1);
      expect(covers()).toEqual([coverFile]);
    });

    it('deleting an area: the area and its decks stay as they were', async () => {
      await insertArea('area', 'Area');
      await insertDeck('u', null, 0, '2025-01-01T00:00:00.000Z');
      await insertDeck('a', 'area', 4, '2025-01-01T00:00:00.000Z');
      await failOn('BEFORE UPDATE OF sort_order', 'decks');

      await expect(deleteSubjectArea('area')).rejects.toMatch(/injected failure/);
      expect(await count('subject_areas')).toBe(1);
      expect(placement(sortDecks(await listDecks()))).toEqual(['u:-:0', 'a:area:4']);
    });

    it('a cover whose row cannot be written: the new file is removed, the old cover stays', async () => {
      const deck = await createDeck({ name: 'D', description: '' });
      await setDeckCover(deck.id, png('old.png'));
      const before = await getDeck(deck.id);
      await failOn('BEFORE UPDATE OF cover_path', 'decks');

      await expect(setDeckCover(deck.id, png('new.png'))).rejects.toMatch(/injected failure/);
      expect(await getDeck(deck.id)).toEqual(before);
      expect(covers()).toEqual([before.coverPath!.slice('deck-covers/'.length)]);
    });
  });
});

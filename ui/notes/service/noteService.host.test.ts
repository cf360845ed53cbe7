import { describe, expect, it, vi } from 'vitest';
import { addCardMedia } from '../../data/cardMedia';
import { getDatabase } from '../../data/database';
import { findTestHost } from '../../data/testing/testHost';
import { messageOf } from '../../lib/messageOf';
import type { CardType } from '../content/cardTypes';
import { type DeckCard, toDeckCard } from './deckCard';
import { deleteCard, loadDeckCards } from './deckCards';
import { createImageOcclusionNote, updateImageOcclusionNote } from './imageOcclusionNotes';
import { createNoteCards, updateNoteCards } from './noteCards';
import { createTypedRecallNote } from './singleCardNotes';
import {
  CREATED_AT,
  DECK,
  SOURCE_ROLE,
  UPDATED_AT,
  cardsOf,
  noteMedia,
  notes,
  select,
  tableCounts,
  useNoteHost,
} from './testing/noteHost';

const executable = findTestHost();

const STUDIED = {
  fsrs_state: '{"state":2}',
  next_review_at: '2025-02-01T00:00:00.000Z',
  last_review_at: '2025-01-01T12:00:00.000Z',
};

function png(name: string): File {
  return new File([new Uint8Array([137, 80, 78, 71])], name, { type: 'image/png' });
}

function mask(id: string, label: string) {
  return { id, x: 0.1, y: 0.2, width: 0.3, height: 0.4, label };
}

function occlusionJson(masks: ReturnType<typeof mask>[], imageAssetId = '', prompt = ' Organs '): string {
  return JSON.stringify({ imageAssetId, masks, mode: 'hide-all', prompt });
}

async function reviewCount(cardId: string): Promise<number> {
  const [row] = await select<{ count: number }>('SELECT COUNT(*) AS count FROM reviews WHERE card_id = $1', [cardId]);
  return Number(row.count);
}

// As if each card had been studied once, so an update can be seen to keep or drop that history.
async function study(cardIds: string[]): Promise<void> {
  const database = await getDatabase();
  for (const cardId of cardIds) {
    await database.execute('UPDATE cards SET fsrs_state = $1, next_review_at = $2, last_review_at = $3 WHERE id = $4', [
      STUDIED.fsrs_state,
      STUDIED.next_review_at,
      STUDIED.last_review_at,
      cardId,
    ]);
    await database.execute(
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ($1, $2, 3, $3, $3, 0, 2, '{}')",
      [`review-${cardId}`, cardId, STUDIED.last_review_at],
    );
  }
}

function at(time: string): void {
  vi.setSystemTime(new Date(time));
}

describe('note service on the real host', () => {
  const { mediaFiles } = useNoteHost(executable);
  const fileName = (relativePath: string) => relativePath.slice('media/'.length);

  interface Lifecycle {
    type: CardType;
    create: () => Promise<DeckCard[]>;
    content: unknown;
    cards: [templateKey: string, front: string, back: string][];
    update: (cards: DeckCard[]) => [front: string, back: string];
    updatedContent: unknown;
    updatedCards: [templateKey: string, front: string, back: string][];
  }

  const choices = (prompt: string, correct: string[]) =>
    JSON.stringify({
      prompt,
      options: ['2', ' 4 ', '5'].map((text, index) => ({ id: `o${index}`, text, correct: correct.includes(text.trim()) })),
      explanation: ' ',
      allowMultiple: true,
    });
  const storedChoices = (prompt: string, correct: string[]) => ({
    prompt,
    options: ['2', '4', '5'].map((text, index) => ({ id: `o${index}`, text, correct: correct.includes(text) })),
    explanation: '',
    allowMultiple: true,
  });
  const organs = (masks: ReturnType<typeof mask>[]) => ({
    imageAssetId: expect.any(String),
    masks,
    mode: 'hide-all',
    prompt: ' Organs ',
  });

  const lifecycles: Lifecycle[] = [
    {
      type: 'basic',
      create: () => createNoteCards(DECK, '  What is 2+2? \n', ' 4 ', { type: 'basic' }),
      content: { front: 'What is 2+2?', back: '4' },
      cards: [['basic', 'What is 2+2?', '4']],
      update: () => ['What is 3+3?', ' 6'],
      updatedContent: { front: 'What is 3+3?', back: '6' },
      updatedCards: [['basic', 'What is 3+3?', '6']],
    },
    {
      type: 'typed-recall',
      // The editor cannot set accepted answers, so the note starts with some made another way.
      create: async () => {
        const content = {
          prompt: ' Capital of France? ',
          expectedAnswer: ' Paris ',
          acceptedAnswers: [' paris ', ''],
          caseSensitive: true,
        };
        const { records, content: saved } = await createTypedRecallNote(DECK, content);
        return records.map((record) => toDeckCard(record, 'typed-recall', saved));
      },
      content: { prompt: 'Capital of France?', expectedAnswer: 'Paris', acceptedAnswers: ['paris'], caseSensitive: true },
      cards: [['typed-recall', 'Capital of France?', 'Paris']],
      update: () => ['Capital of Italy?', 'Rome'],
      updatedContent: { prompt: 'Capital of Italy?', expectedAnswer: 'Rome', acceptedAnswers: ['paris'], caseSensitive: true },
      updatedCards: [['typed-recall', 'Capital of Italy?', 'Rome']],
    },
    {
      type: 'multiple-choice',
      create: () => createNoteCards(DECK, choices(' Which are prime? ', ['2', '5']), '', { type: 'multiple-choice' }),
      content: storedChoices('Which are prime?', ['2', '5']),
      cards: [['multiple-choice', 'Which are prime?', '2 | 5']],
      update: () => [choices('Which is even?', ['2']), ''],
      updatedContent: storedChoices('Which is even?', ['2']),
      updatedCards: [['multiple-choice', 'Which is even?', '2']],
    },
    {
      type: 'reverse',
      create: () => createNoteCards(DECK, ' Hund ', 'dog\n', { type: 'reverse' }),
      content: { sideA: 'Hund', sideB: 'dog' },
      cards: [
        ['reverse:a-to-b', 'Hund', 'dog'],
        ['reverse:b-to-a', 'dog', 'Hund'],
      ],
      update: () => ['Katze', 'cat'],
      updatedContent: { sideA: 'Katze', sideB: 'cat' },
      updatedCards: [
        ['reverse:a-to-b', 'Katze', 'cat'],
        ['reverse:b-to-a', 'cat', 'Katze'],
      ],
    },
    {
      type: 'cloze',
      create: () => createNoteCards(DECK, ' {{c1::Paris}} is in {{c2::France}}. ', '', { type: 'cloze' }),
      content: { text: '{{c1::Paris}} is in {{c2::France}}.' },
      cards: [
        ['cloze:c1', '`[…]` is in France.', 'Paris is in France.'],
        ['cloze:c2', 'Paris is in `[…]`.', 'Paris is in France.'],
      ],
      update: () => ['{{c1::Paris}} lies on the {{c3::Seine::river}}.', ''],
      updatedContent: { text: '{{c1::Paris}} lies on the {{c3::Seine::river}}.' },
      updatedCards: [
        ['cloze:c1', '`[…]` lies on the Seine.', 'Paris lies on the Seine.'],
        ['cloze:c3', 'Paris lies on the `[river]`.', 'Paris lies on the Seine.'],
      ],
    },
    {
      type: 'image-occlusion',
      create: () =>
        createNoteCards(DECK, occlusionJson([mask('m1', ' Heart '), mask('m2', 'Lung')]), '', {
          type: 'image-occlusion',
          imageFile: png('organs.png'),
        }),
      content: organs([mask('m1', ' Heart '), mask('m2', 'Lung')]),
      cards: [
        ['mask:m1', 'Organs', 'Heart'],
        ['mask:m2', 'Organs', 'Lung'],
      ],
      // The editor hands back the stored content, image id included.
      update: (cards) => {
        const { imageAssetId } = cards[0].noteContent as { imageAssetId: string };
        return [occlusionJson([mask('m1', 'Heart muscle'), mask('m3', 'Liver')], imageAssetId, ''), ''];
      },
      updatedContent: { ...organs([mask('m1', 'Heart muscle'), mask('m3', 'Liver')]), prompt: '' },
      updatedCards: [
        ['mask:m1', 'Image occlusion 1', 'Heart muscle'],
        ['mask:m3', 'Image occlusion 2', 'Liver'],
      ],
    },
  ];

  it.each(lifecycles)('creates, updates and deletes a $type note with exactly its rows', async (lifecycle) => {
    const isOcclusion = lifecycle.type === 'image-occlusion';
    at(CREATED_AT);
    const created = await lifecycle.create();

    const [note, ...otherNotes] = await notes();
    expect(otherNotes).toEqual([]);
    expect(note).toMatchObject({ deck_id: DECK, type: lifecycle.type, created_at: CREATED_AT, updated_at: CREATED_AT });
    expect(JSON.parse(note.content_json)).toEqual(lifecycle.content);
    const rows = await cardsOf(note.id);
    expect(rows.map((row) => [row.template_key, row.front, row.back])).toEqual(lifecycle.cards);
    for (const row of rows) {
      expect(row).toMatchObject({
        deck_id: DECK,
        created_at: CREATED_AT,
        fsrs_state: null,
        next_review_at: null,
        last_review_at: null,
      });
    }
    expect(created.map((card) => [card.id, card.noteId, card.type, card.templateKey, card.front, card.back])).toEqual(
      rows.map((row) => [row.id, note.id, lifecycle.type, row.template_key, row.front, row.back]),
    );

    const media = await noteMedia();
    if (isOcclusion) {
      const { imageAssetId } = JSON.parse(note.content_json) as { imageAssetId: string };
      expect(media).toEqual([
        {
          id: imageAssetId,
          note_id: note.id,
          role: SOURCE_ROLE,
          relative_path: expect.stringMatching(/^media\/[0-9a-f-]{36}\.png$/),
          mime_type: 'image/png',
          original_name: 'organs.png',
          sort_order: 0,
        },
      ]);
      expect(mediaFiles()).toEqual([fileName(media[0].relative_path)]);
    } else {
      expect(media).toEqual([]);
      expect(mediaFiles()).toEqual([]);
    }

    await study(rows.map((row) => row.id));
    at(UPDATED_AT);
    const loaded = await loadDeckCards(DECK);
    const [front, back] = lifecycle.update(loaded);
    await updateNoteCards(loaded, loaded[0].id, front, back, { type: lifecycle.type, imageFile: null });

    const [updatedNote, ...moreNotes] = await notes();
    expect(moreNotes).toEqual([]);
    expect(updatedNote).toMatchObject({ id: note.id, deck_id: DECK, created_at: CREATED_AT, updated_at: UPDATED_AT });
    expect(JSON.parse(updatedNote.content_json)).toEqual(lifecycle.updatedContent);
    if (isOcclusion) expect(JSON.parse(updatedNote.content_json)).toMatchObject({ imageAssetId: media[0].id });
    const updatedRows = await cardsOf(note.id);
    expect(updatedRows.map((row) => [row.template_key, row.front, row.back])).toEqual(lifecycle.updatedCards);
    const idBefore = new Map(rows.map((row) => [row.template_key, row.id]));
    for (const row of updatedRows) {
      const keptId = idBefore.get(row.template_key);
      if (keptId !== undefined) {
        expect(row).toMatchObject({ id: keptId, created_at: CREATED_AT, ...STUDIED });
        expect(await reviewCount(row.id)).toBe(1);
      } else {
        expect(row).toMatchObject({ deck_id: DECK, created_at: UPDATED_AT, fsrs_state: null, next_review_at: null });
      }
    }
    const dropped = rows.filter((row) => !updatedRows.some((kept) => kept.id === row.id));
    for (const row of dropped) expect(await reviewCount(row.id)).toBe(0);
    expect(await noteMedia()).toEqual(media);

    // A card image of the first card goes with that card; the source image only with the note.
    const cardImage = isOcclusion ? null : await addCardMedia(updatedRows[0].id, 'front', png('extra.png'));
    for (const [index, row] of updatedRows.entries()) {
      await deleteCard(row.id);
      const remaining = updatedRows.length - index - 1;
      expect(await cardsOf(note.id)).toHaveLength(remaining);
      expect((await notes()).length).toBe(remaining > 0 ? 1 : 0);
      if (cardImage) expect(mediaFiles()).not.toContain(fileName(cardImage.relativePath));
      if (isOcclusion) expect(mediaFiles()).toEqual(remaining > 0 ? [fileName(media[0].relative_path)] : []);
    }
    expect(await tableCounts()).toEqual({ card_notes: 0, cards: 0, note_media: 0, card_media: 0, reviews: 0 });
    expect(mediaFiles()).toEqual([]);
  });

  it('deletes one of two cloze cards without touching the note or its other card', async () => {
    const [first, second] = await createNoteCards(DECK, '{{c1::a}} and {{c2::b}}', '', { type: 'cloze' });
    await study([second.id]);

    await deleteCard(first.id);
    await deleteCard('no-such-card');

    expect((await notes()).map((note) => note.id)).toEqual([first.noteId]);
    expect((await cardsOf(first.noteId!)).map((row) => [row.id, row.template_key])).toEqual([[second.id, 'cloze:c2']]);
    expect(await reviewCount(second.id)).toBe(1);
  });

  async function failureText(attempt: Promise<unknown>): Promise<string> {
    const failure: unknown = await attempt.then(
      () => 'resolved',
      (error: unknown) => error,
    );
    return messageOf(failure) ?? String(failure);
  }

  it.each([
    {
      name: 'a mask without a label',
      json: occlusionJson([mask('m1', 'Heart'), mask('m2', ' ')]),
      deck: DECK,
      failure: 'Jede Maske benötigt eine Bezeichnung.',
    },
    {
      name: 'two masks with one id',
      json: occlusionJson([mask('m1', 'Heart'), mask('m1', 'Lung')]),
      deck: DECK,
      failure: 'Doppelter Masken-Template-Key: mask:m1',
    },
    {
      name: 'a deck that does not exist',
      json: occlusionJson([mask('m1', 'Heart')]),
      deck: 'no-deck',
      failure: /^Bildverdeckung konnte nicht gespeichert werden: .*FOREIGN KEY/,
    },
    { name: 'no mask', json: occlusionJson([]), deck: DECK, failure: 'Image occlusion requires at least one mask.' },
  ])('leaves no image behind when creating an image occlusion with $name fails', async ({ json, deck, failure }) => {
    const text = await failureText(createImageOcclusionNote(deck, json, png('organs.png')));

    if (typeof failure === 'string') expect(text).toBe(failure);
    else expect(text).toMatch(failure);
    expect(mediaFiles()).toEqual([]);
    expect(await tableCounts()).toMatchObject({ card_notes: 0, cards: 0, note_media: 0 });
  });

  it('keeps, replaces and removes the source image of an image occlusion as its updates ask', async () => {
    const { records, content } = await createImageOcclusionNote(DECK, occlusionJson([mask('m1', 'Heart')]), png('first.png'));
    const cardId = records[0].id;
    const [firstSource] = await noteMedia();
    const contentJson = (label: string) => JSON.stringify({ ...content, masks: [mask('m1', label)] });
    const storedAssetId = async () => (JSON.parse((await notes())[0].content_json) as { imageAssetId: string }).imageAssetId;

    await updateImageOcclusionNote(cardId, contentJson('Heart muscle'), null);
    expect(await noteMedia()).toEqual([firstSource]);
    expect(await storedAssetId()).toBe(firstSource.id);
    expect(mediaFiles()).toEqual([fileName(firstSource.relative_path)]);

    const refused = await failureText(updateImageOcclusionNote(cardId, contentJson(''), png('refused.png')));
    expect(refused).toBe('Jede Maske benötigt eine Bezeichnung.');
    expect(await noteMedia()).toEqual([firstSource]);
    expect(mediaFiles()).toEqual([fileName(firstSource.relative_path)]);

    const webp = new File([new Uint8Array([1, 2])], 'second.webp', { type: 'image/webp' });
    await updateImageOcclusionNote(cardId, contentJson('Heart'), webp);
    const [secondSource, ...others] = await noteMedia();
    expect(others).toEqual([]);
    expect(secondSource).toMatchObject({
      role: SOURCE_ROLE,
      mime_type: 'image/webp',
      original_name: 'second.webp',
      sort_order: 0,
    });
    expect(secondSource.id).not.toBe(firstSource.id);
    expect(await storedAssetId()).toBe(secondSource.id);
    expect(mediaFiles()).toEqual([fileName(secondSource.relative_path)]);
    expect((await cardsOf(records[0].noteId)).map((row) => row.id)).toEqual([cardId]);

    // Without a source row the host names no old file, so none is removed.
    await (await getDatabase()).execute('DELETE FROM note_media');
    await updateImageOcclusionNote(cardId, contentJson('Heart'), png('third.png'));
    const [thirdSource] = await noteMedia();
    expect(mediaFiles()).toEqual([fileName(secondSource.relative_path), fileName(thirdSource.relative_path)].sort());
  });
});

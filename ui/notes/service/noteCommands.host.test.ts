import { describe, expect, it } from 'vitest';
import { getDatabasePath } from '../../data/dataLocations';
import { findTestHost } from '../../data/testing/testHost';
import { invoke } from '../../platform';
import {
  CREATED_AT,
  DECK,
  SOURCE_ROLE,
  UPDATED_AT,
  type CardRow,
  noteMedia,
  select,
  tableCounts,
  useNoteHost,
} from './testing/noteHost';

const executable = findTestHost();

// The page's argument shapes, sent straight through the platform door.
describe('the eight note commands on the real host', () => {
  useNoteHost(executable);

  const asset = (id: string, relativePath: string) => ({
    id,
    role: SOURCE_ROLE,
    relativePath,
    mimeType: 'image/png',
    originalName: `${id}.png`,
    sortOrder: 0,
  });
  const variant = (cardId: string, templateKey: string, front: string, back: string) => ({ cardId, templateKey, front, back });
  const record = (id: string, noteId: string, templateKey: string, front: string, back: string) => ({
    id,
    noteId,
    deckId: DECK,
    templateKey,
    front,
    back,
    createdAt: CREATED_AT,
  });

  // In order: each update edits a note an earlier create stored.
  const calls: { name: string; args: Record<string, unknown>; answer: unknown }[] = [
    {
      name: 'create_single_card_note',
      args: {
        cardId: 'basic-card',
        noteId: 'basic-note',
        deckId: DECK,
        cardType: 'basic',
        templateKey: 'basic',
        contentJson: '{"front":"Q","back":"A"}',
        front: '  Q \n',
        back: '\u00a0A\u3000',
        createdAt: CREATED_AT,
      },
      answer: { id: 'basic-card', noteId: 'basic-note', deckId: DECK, front: 'Q', back: 'A', createdAt: CREATED_AT },
    },
    {
      name: 'update_single_card_note',
      args: {
        cardId: 'basic-card',
        fallbackNoteId: 'unused-note',
        cardType: 'basic',
        templateKey: 'basic',
        contentJson: '{"front":"Q2","back":"A2"}',
        front: 'Q2',
        back: 'A2',
        updatedAt: UPDATED_AT,
      },
      answer: null,
    },
    {
      name: 'create_cloze_note',
      args: {
        noteId: 'cloze-note',
        deckId: DECK,
        contentJson: '{"text":"{{c1::a}}"}',
        variants: [variant('cloze-1', 'cloze:c1', ' `[…]` ', 'a\n')],
        createdAt: CREATED_AT,
      },
      answer: [record('cloze-1', 'cloze-note', 'cloze:c1', '`[…]`', 'a')],
    },
    {
      name: 'update_cloze_note',
      args: {
        cardId: 'cloze-1',
        contentJson: '{"text":"{{c1::a}} {{c2::b}}"}',
        variants: [variant('fresh-1', 'cloze:c1', 'q1', 'a'), variant('cloze-2', 'cloze:c2', 'q2', 'b')],
        updatedAt: UPDATED_AT,
      },
      answer: null,
    },
    {
      name: 'create_reverse_note',
      args: {
        noteId: 'reverse-note',
        deckId: DECK,
        contentJson: '{"sideA":"Hund","sideB":"dog"}',
        variants: [
          variant('reverse-ba', 'reverse:b-to-a', 'dog', 'Hund'),
          variant('reverse-ab', 'reverse:a-to-b', 'Hund', ' dog'),
        ],
        createdAt: CREATED_AT,
      },
      answer: [
        record('reverse-ba', 'reverse-note', 'reverse:b-to-a', 'dog', 'Hund'),
        record('reverse-ab', 'reverse-note', 'reverse:a-to-b', 'Hund', 'dog'),
      ],
    },
    {
      name: 'update_reverse_note',
      args: {
        cardId: 'reverse-ab',
        contentJson: '{"sideA":"Katze","sideB":"cat"}',
        variants: [variant('x', 'reverse:a-to-b', 'Katze', 'cat'), variant('y', 'reverse:b-to-a', 'cat', 'Katze')],
        updatedAt: UPDATED_AT,
      },
      answer: null,
    },
    {
      name: 'create_image_occlusion_note',
      args: {
        noteId: 'io-note',
        deckId: DECK,
        contentJson: '{"imageAssetId":"asset-1"}',
        asset: asset('asset-1', 'media/first.png'),
        variants: [variant('io-1', 'mask:m1', '', ' Heart ')],
        createdAt: CREATED_AT,
      },
      answer: [record('io-1', 'io-note', 'mask:m1', '', 'Heart')],
    },
    {
      name: 'update_image_occlusion_note',
      args: {
        cardId: 'io-1',
        contentJson: '{"imageAssetId":"asset-2"}',
        replacementAsset: asset('asset-2', 'media/second.png'),
        variants: [variant('fresh', 'mask:m1', '', 'Heart')],
        updatedAt: UPDATED_AT,
      },
      answer: 'media/first.png',
    },
    {
      name: 'update_image_occlusion_note',
      args: {
        cardId: 'io-1',
        contentJson: '{"imageAssetId":"asset-2"}',
        replacementAsset: null,
        variants: [variant('fresh', 'mask:m1', '', 'Heart')],
        updatedAt: UPDATED_AT,
      },
      answer: null,
    },
  ];

  it('answer each call with its record, its records in order, the replaced path or null', async () => {
    const databasePath = await getDatabasePath();
    for (const [index, { name, args, answer }] of calls.entries()) {
      const received = await invoke(name, { databasePath, ...args });
      // Compared as JSON text, so the order of the keys counts too.
      expect(JSON.stringify(received), `call ${index + 1}: ${name}`).toBe(JSON.stringify(answer));
    }
    expect(
      (await select<CardRow>("SELECT * FROM cards WHERE note_id = 'cloze-note' ORDER BY rowid")).map((row) => [
        row.id,
        row.front,
      ]),
    ).toEqual([
      ['cloze-1', 'q1'],
      ['cloze-2', 'q2'],
    ]);
    expect((await noteMedia()).map((row) => [row.id, row.relative_path])).toEqual([['asset-2', 'media/second.png']]);
  });

  it.each([
    {
      name: 'create_cloze_note',
      args: { noteId: 'n', deckId: DECK, contentJson: '{}', createdAt: CREATED_AT },
      failure: 'command create_cloze_note missing required key variants',
    },
    {
      name: 'create_cloze_note',
      args: { noteId: 'n', deckId: DECK, contentJson: '{}', variants: [], createdAt: CREATED_AT },
      failure: 'Lückentext benötigt mindestens eine Lernkarte.',
    },
    {
      name: 'update_reverse_note',
      args: { cardId: 'c', contentJson: '{}', variants: [variant('c', 'reverse:a-to-b', 'a', 'b')], updatedAt: UPDATED_AT },
      failure: 'Beidseitig benoetigt genau zwei Lernkarten.',
    },
  ])('reject $name with the plain text "$failure"', async ({ name, args, failure }) => {
    const databasePath = await getDatabasePath();
    await expect(invoke(name, { databasePath, ...args })).rejects.toBe(failure);
    expect(await tableCounts()).toMatchObject({ card_notes: 0, cards: 0 });
  });
});

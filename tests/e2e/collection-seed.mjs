// A small collection holding one note of every card type, written into the page's database the way
// the page stores it, for journeys that walk the views rather than build the content.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { solidPng } from './png.mjs';
import { sql } from './harness.mjs';

export const DECK = { id: 'deck-cells', name: 'Cell biology' };
export const OCCLUSION_PROMPT = 'Name the **marked** organelle';
export const OCCLUSION_FILE = 'cell-diagram.png';
const AT = '2026-02-01T08:00:00.000Z';

const NOTES = [
  {
    id: 'n-basic',
    type: 'basic',
    content: { front: 'What does the `ATP` synthase make?', back: 'It makes `ATP` from ADP.' },
    cards: [{ id: 'c-basic', key: 'basic', front: 'What does the `ATP` synthase make?', back: 'It makes `ATP` from ADP.' }],
  },
  {
    id: 'n-typed',
    type: 'typed-recall',
    content: { prompt: 'Powerhouse of the cell?', expectedAnswer: 'Mitochondrion', acceptedAnswers: [], caseSensitive: false },
    cards: [{ id: 'c-typed', key: 'typed-recall', front: 'Powerhouse of the cell?', back: 'Mitochondrion' }],
  },
  {
    id: 'n-choice',
    type: 'multiple-choice',
    content: {
      prompt: 'Which organelles hold DNA?',
      options: [
        { id: 'a', text: 'Nucleus', correct: true },
        { id: 'b', text: 'Ribosome', correct: false },
        { id: 'c', text: 'Mitochondrion', correct: true },
      ],
      explanation: 'Mitochondria keep a genome of their own.',
      allowMultiple: true,
    },
    cards: [{ id: 'c-choice', key: 'multiple-choice', front: 'Which organelles hold DNA?', back: 'Nucleus | Mitochondrion' }],
  },
  {
    id: 'n-cloze',
    type: 'cloze',
    content: { text: 'The {{c1::`mitochondrion`}} makes {{c2::ATP::energy molecule}}.' },
    cards: [
      { id: 'c-cloze-1', key: 'cloze:c1', front: 'The `[…]` makes ATP.', back: 'The `mitochondrion` makes ATP.' },
      { id: 'c-cloze-2', key: 'cloze:c2', front: 'The `mitochondrion` makes `[energy molecule]`.', back: 'The `mitochondrion` makes ATP.' },
    ],
  },
  {
    id: 'n-reverse',
    type: 'reverse',
    content: { sideA: 'Zelle', sideB: 'cell' },
    cards: [
      { id: 'c-reverse-a', key: 'reverse:a-to-b', front: 'Zelle', back: 'cell' },
      { id: 'c-reverse-b', key: 'reverse:b-to-a', front: 'cell', back: 'Zelle' },
    ],
  },
];

const MASKS = [
  { id: 'm-one', x: 0.1, y: 0.1, width: 0.3, height: 0.3, label: 'Nucleus' },
  { id: 'm-two', x: 0.55, y: 0.5, width: 0.3, height: 0.3, label: 'Vacuole', hint: 'large' },
];

async function insertNote(page, note, createdAt) {
  await sql(page, 'INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $5)', [
    note.id,
    DECK.id,
    note.type,
    JSON.stringify(note.content),
    createdAt,
  ]);
  for (const card of note.cards) {
    await sql(page, 'INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, $2, $3, $4, $5, $6, $7)', [
      card.id,
      DECK.id,
      card.front,
      card.back,
      createdAt,
      note.id,
      card.key,
    ]);
  }
}

/**
 * Settings past the first run in the given theme and language, one deck with a note of every type
 * (all cards new, so all are due), and two reviews from yesterday for the statistics. Reload after.
 */
export async function seedCollection(page, host, { theme = 'dark', language = 'en' } = {}) {
  await sql(page, 'UPDATE app_settings SET onboarding_completed = 1, language = $1, theme = $2 WHERE id = 1', [language, theme]);
  await sql(page, 'INSERT INTO decks (id, name, description, created_at) VALUES ($1, $2, $3, $4)', [DECK.id, DECK.name, 'Organelles and energy', AT]);
  for (const [index, note] of NOTES.entries()) await insertNote(page, note, `2026-02-01T08:0${index}:00.000Z`);

  const folder = join(host.appData, 'media');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'occlusion-source.png'), solidPng(240, 160, [90, 160, 120]));
  const occlusion = {
    id: 'n-occlusion',
    type: 'image-occlusion',
    content: { imageAssetId: 'asset-cell', masks: MASKS, mode: 'hide-one', prompt: OCCLUSION_PROMPT },
    cards: MASKS.map((mask) => ({ id: `c-${mask.id}`, key: `mask:${mask.id}`, front: OCCLUSION_PROMPT, back: mask.label })),
  };
  await insertNote(page, occlusion, '2026-02-01T08:09:00.000Z');
  await sql(
    page,
    "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name) VALUES ('asset-cell', 'n-occlusion', 'image-occlusion-source', 'media/occlusion-source.png', 'image/png', $1)",
    [OCCLUSION_FILE],
  );

  const yesterday = new Date(Date.now() - 86_400_000).toISOString();
  for (const [index, rating] of [3, 1].entries()) {
    await sql(
      page,
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) VALUES ($1, 'c-reverse-b', $2, $3, $3, 0, 1, '{}')",
      [`r-${index}`, rating, yesterday],
    );
  }
}

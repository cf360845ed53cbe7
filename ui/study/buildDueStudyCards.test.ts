import { describe, expect, it } from 'vitest';
import type { CardMedia } from '../data/cardMedia';
import { type StudyCardRow, type StudyNoteInfo, buildDueStudyCards } from './buildDueStudyCards';

const moment = new Date('2025-05-10T12:00:00.000Z');
const stateDueAt = (due: string) =>
  JSON.stringify({
    due,
    stability: 3,
    difficulty: 5,
    elapsed_days: 0,
    scheduled_days: 2,
    reps: 2,
    lapses: 0,
    learning_steps: 0,
    state: 2,
    last_review: '2025-05-08T12:00:00.000Z',
  });
const row = (id: string, fsrsState: string | null): StudyCardRow => ({
  id,
  front: `front ${id}`,
  back: `back ${id}`,
  fsrs_state: fsrsState,
});
const note = (cardId: string, fields: Partial<StudyNoteInfo> = {}): StudyNoteInfo => ({
  cardId,
  noteId: `note-${cardId}`,
  type: 'cloze',
  templateKey: 'cloze:c1',
  noteContent: { text: 'x' },
  ...fields,
});
const image = (id: string, cardId: string, side: 'front' | 'back', sortOrder: number): CardMedia => ({
  id,
  cardId,
  side,
  relativePath: `media/${id}.png`,
  mimeType: 'image/png',
  originalName: `${id}.png`,
  sortOrder,
});

describe('buildDueStudyCards', () => {
  it('keeps the cards due at the loading moment, earliest first, never-rated ones in creation order', () => {
    const rows = [
      row('new-1', null),
      row('overdue', stateDueAt('2025-05-01T00:00:00.000Z')),
      row('one-second-later', stateDueAt('2025-05-10T12:00:01.000Z')),
      row('new-2', ''),
      row('due-exactly-now', stateDueAt('2025-05-10T12:00:00.000Z')),
      row('new-3', null),
    ];
    const cards = buildDueStudyCards(rows, [], [], moment);
    expect(cards.map((card) => card.id)).toEqual(['overdue', 'new-1', 'new-2', 'due-exactly-now', 'new-3']);
    expect(cards[1].fsrsCard.due).toEqual(moment);
  });

  it('gives nothing for a deck without due cards', () => {
    expect(buildDueStudyCards([row('later', stateDueAt('2025-06-01T00:00:00.000Z'))], [], [], moment)).toEqual([]);
  });

  it('takes type, key and content from the note, and defaults for a card without one', () => {
    const rows = [row('with-note', null), row('without-note', null)];
    const [withNote, withoutNote] = buildDueStudyCards(rows, [], [note('with-note')], moment);
    expect(withNote).toMatchObject({
      noteId: 'note-with-note',
      type: 'cloze',
      templateKey: 'cloze:c1',
      noteContent: { text: 'x' },
    });
    expect(withoutNote).toMatchObject({
      noteId: null,
      type: 'basic',
      templateKey: 'basic',
      noteContent: null,
      front: 'front without-note',
    });
  });

  it('puts each image on the side of its row in the order read', () => {
    const media = [
      image('b1', 'c', 'back', 0),
      image('f2', 'c', 'front', 1),
      image('f1', 'c', 'front', 0),
      image('x', 'other', 'front', 0),
    ];
    const [card] = buildDueStudyCards([row('c', null)], media, [], moment);
    expect(card.frontMedia.map((item) => item.id)).toEqual(['f2', 'f1']);
    expect(card.backMedia.map((item) => item.id)).toEqual(['b1']);
  });

  it('queues a card whose stored state is unusable as a new card, beside the others', () => {
    const cards = buildDueStudyCards([row('ok', null), row('broken', '{'), row('array', '[]')], [], [], moment);
    expect(cards.map((card) => [card.id, card.fsrsCard.state, card.fsrsCard.reps])).toEqual([
      ['ok', 0, 0],
      ['broken', 0, 0],
      ['array', 0, 0],
    ]);
  });
});

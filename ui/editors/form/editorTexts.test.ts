import { describe, expect, it } from 'vitest';
import type { DeckCard } from '../../notes/service';
import {
  draftTextsAfterCreate,
  editorInitialValues,
  emptyImageOcclusionText,
  switchType,
  textsAfterTypeSwitch,
  type EditorTexts,
} from './editorTexts';
import type { CardType } from '../../notes/content';

const card = (fields: Partial<DeckCard>): DeckCard => ({
  id: 'c1',
  deckId: 'd1',
  noteId: 'n1',
  type: 'basic',
  templateKey: 'basic',
  noteContent: null,
  front: 'Front',
  back: 'Back',
  createdAt: '2026-01-01T00:00:00.000Z',
  frontMedia: [],
  backMedia: [],
  ...fields,
});

const emptyChoice =
  '{"prompt":"","options":[{"id":"option-a","text":"","correct":false},{"id":"option-b","text":"","correct":false},' +
  '{"id":"option-c","text":"","correct":false},{"id":"option-d","text":"","correct":false}],"explanation":"","allowMultiple":false}';

describe('editorInitialValues', () => {
  it.each<[string, DeckCard | null, { front: string; back: string }]>([
    ['a new item', null, { front: '', back: '' }],
    ['basic', card({}), { front: 'Front', back: 'Back' }],
    ['typed recall', card({ type: 'typed-recall', noteContent: { prompt: 'P' } }), { front: 'Front', back: 'Back' }],
    [
      'reverse from its content',
      card({ type: 'reverse', noteContent: { sideA: 'Haus', sideB: 'house' } }),
      { front: 'Haus', back: 'house' },
    ],
    ['reverse falling back to the card', card({ type: 'reverse', noteContent: { sideA: 7 } }), { front: 'Front', back: 'Back' }],
    [
      'cloze from its content',
      card({ type: 'cloze', noteContent: { text: '{{c1::a}}' } }),
      { front: '{{c1::a}}', back: '{{c1::a}}' },
    ],
    ['cloze falling back to the back', card({ type: 'cloze', noteContent: null }), { front: 'Back', back: 'Back' }],
    [
      'multiple choice falling back to the front as prompt',
      card({ type: 'multiple-choice' }),
      {
        front: emptyChoice.replace('"prompt":""', '"prompt":"Front"'),
        back: emptyChoice.replace('"prompt":""', '"prompt":"Front"'),
      },
    ],
  ])('%s', (_name, edited, expected) => {
    expect(editorInitialValues(edited)).toEqual(expected);
  });

  it('image occlusion reads its content normalised', () => {
    const { front, back } = editorInitialValues(
      card({
        type: 'image-occlusion',
        noteContent: { imageAssetId: 'a', masks: [{ id: 'm', x: 0.9, y: 0, width: 0.5, height: 0.2, label: 'L' }] },
      }),
    );
    expect(back).toBe(front);
    expect(JSON.parse(front)).toEqual({
      imageAssetId: 'a',
      masks: [{ id: 'm', x: 0.9, y: 0, width: 1 - 0.9, height: 0.2, label: 'L' }],
      mode: 'hide-one',
      prompt: '',
    });
  });
});

describe('type switch', () => {
  const typed = { front: 'Die Erde', back: 'Antwort' };
  it.each([
    ['cloze copies the question into both texts', 'cloze', { front: 'Die Erde', back: 'Die Erde' }],
    ['multiple choice starts from the empty four options', 'multiple-choice', { front: emptyChoice, back: emptyChoice }],
    [
      'image occlusion starts from the empty content',
      'image-occlusion',
      { front: emptyImageOcclusionText(), back: emptyImageOcclusionText() },
    ],
    ['typed recall keeps both texts', 'typed-recall', typed],
    ['reverse keeps both texts', 'reverse', typed],
  ] as const)('%s', (_name, type, expected) => {
    expect(textsAfterTypeSwitch(type, typed)).toEqual(expected);
  });

  // Each step as the arrow keys take it through the list; the fields of a text type never hold JSON.
  const walk = (types: readonly CardType[], start: EditorTexts) => {
    let state = { texts: start, written: start };
    const shown: EditorTexts[] = [];
    for (let index = 1; index < types.length; index += 1) {
      state = switchType(types[index - 1], types[index], state.texts, state.written);
      shown.push(state.texts);
    }
    return shown;
  };

  it('passing multiple choice or image occlusion brings back what was written before', () => {
    const path: CardType[] = ['basic', 'typed-recall', 'cloze', 'image-occlusion', 'reverse', 'multiple-choice', 'basic'];
    const shown = walk(path, typed);
    expect(shown.at(-1)).toEqual(typed);
    expect(shown[3]).toEqual(typed);
    for (const [index, texts] of shown.entries()) {
      const type = path[index + 1];
      if (type === 'image-occlusion' || type === 'multiple-choice') continue;
      expect(texts.front.startsWith('{'), `${type}: ${texts.front}`).toBe(false);
      expect(texts.back.startsWith('{'), `${type}: ${texts.back}`).toBe(false);
    }
  });

  it('a cloze text written on the way stays the question, and the answer written before returns', () => {
    const start = switchType('basic', 'cloze', typed, typed);
    const edited = { front: 'Die {{c1::Erde}}', back: 'Die {{c1::Erde}}' };
    expect(switchType('cloze', 'image-occlusion', edited, start.written).written).toEqual({
      front: 'Die {{c1::Erde}}',
      back: 'Antwort',
    });
    expect(switchType('cloze', 'reverse', edited, start.written).texts).toEqual({ front: 'Die {{c1::Erde}}', back: 'Antwort' });
  });

  it('the draft after a created item is empty, or the empty content for image occlusion', () => {
    expect(draftTextsAfterCreate('cloze')).toEqual({ front: '', back: '' });
    expect(JSON.parse(draftTextsAfterCreate('image-occlusion').front)).toEqual({
      imageAssetId: '',
      masks: [],
      mode: 'hide-all',
      prompt: '',
    });
  });
});

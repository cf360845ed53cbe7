import { describe, expect, it } from 'vitest';
import { type CardType, serializeMultipleChoiceContent } from '../../notes/content';
import { type ValidityInput, canSaveCardEditor, cardEditorSideValidity } from './cardEditorValidity';

const input = (type: CardType, front: string, back = '', extra: Partial<ValidityInput> = {}): ValidityInput => ({
  type,
  front,
  back,
  frontImageCount: 0,
  backImageCount: 0,
  pendingFrontCount: 0,
  ...extra,
});

const mask = { id: 'm1', x: 0.1, y: 0.1, width: 0.2, height: 0.2, label: 'Herz' };
const occlusion = (fields: object) =>
  JSON.stringify({ imageAssetId: '', masks: [mask], mode: 'hide-all', prompt: '', ...fields });
const choice = (fields: object) =>
  serializeMultipleChoiceContent({
    prompt: 'Welche?',
    options: [
      { id: 'a', text: 'Merkur', correct: true },
      { id: 'b', text: 'Jupiter', correct: false },
    ],
    explanation: '',
    allowMultiple: false,
    ...fields,
  });

describe('canSaveCardEditor', () => {
  it.each<[string, ValidityInput, boolean]>([
    ['basic with both texts', input('basic', 'Q', 'A'), true],
    ['basic with only an image on the question side', input('basic', '  ', 'A', { frontImageCount: 1 }), true],
    ['basic without an answer', input('basic', 'Q', ' \n '), false],
    ['typed recall with an answer image only', input('typed-recall', 'Q', '', { backImageCount: 2 }), true],
    ['reverse with a blank side', input('reverse', 'Haus', ''), false],
    ['cloze with a gap', input('cloze', 'Die {{c1::Erde}} dreht sich.'), true],
    ['cloze whose gap is blank', input('cloze', 'Die {{c1:: }} dreht sich.', 'x'), false],
    ['cloze without gap', input('cloze', 'plain text', 'plain text'), false],
    ['image occlusion with a stored image', input('image-occlusion', occlusion({ imageAssetId: 'asset' })), true],
    ['image occlusion with a picked image', input('image-occlusion', occlusion({}), '', { pendingFrontCount: 1 }), true],
    ['image occlusion without image', input('image-occlusion', occlusion({}), '', { frontImageCount: 3 }), false],
    [
      'image occlusion with a blank label',
      input('image-occlusion', occlusion({ imageAssetId: 'x', masks: [{ ...mask, label: ' ' }] })),
      false,
    ],
    ['multiple choice, one correct of two', input('multiple-choice', choice({})), true],
    [
      'multiple choice in single mode with two correct',
      input(
        'multiple-choice',
        choice({
          options: [
            { id: 'a', text: 'x', correct: true },
            { id: 'b', text: 'y', correct: true },
            { id: 'c', text: 'z', correct: false },
          ],
        }),
      ),
      false,
    ],
    ['multiple choice as plain text', input('multiple-choice', 'not json'), false],
  ])('%s → %s', (_name, values, expected) => {
    expect(canSaveCardEditor(values)).toBe(expected);
  });

  it('judges the two sides of a basic card apart', () => {
    expect(cardEditorSideValidity(input('basic', '', 'A'))).toEqual({ front: false, back: true });
  });
});

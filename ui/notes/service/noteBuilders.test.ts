import { describe, expect, it } from 'vitest';
import { buildClozeNote } from './clozeNotes';
import { buildImageOcclusionVariants } from './imageOcclusionNotes';
import type { DeckCard } from './deckCard';
import { existingTypedRecallOptions, noteSaveOptions } from './noteCards';
import { buildReverseNote } from './reverseNotes';

describe('building a note before any command is sent', () => {
  it('gives a cloze note its trimmed text and one fresh card id per gap number', () => {
    const { content, variants } = buildClozeNote('  {{c1::a}} {{c2::b}} {{c1::c}}\n');
    expect(content).toEqual({ text: '{{c1::a}} {{c2::b}} {{c1::c}}' });
    expect(variants.map((variant) => variant.templateKey)).toEqual(['cloze:c1', 'cloze:c2']);
    expect(new Set(variants.map((variant) => variant.cardId)).size).toBe(2);
  });

  it.each([
    [
      'a cloze text whose gaps are all blank',
      () => buildClozeNote('{{c1:: }} and {{c2::}}'),
      'Cloze text requires at least one deletion.',
    ],
    [
      'a reverse note with a blank side',
      () => buildReverseNote('front', '  '),
      'Both sides are required for a bidirectional card.',
    ],
    [
      'an image occlusion without masks',
      () => buildImageOcclusionVariants({ imageAssetId: 'a', masks: [], mode: 'hide-all', prompt: '' }),
      'Image occlusion requires at least one mask.',
    ],
  ])('refuses %s', (_name, build, message) => {
    expect(build).toThrow(message);
  });
});

describe('editor values', () => {
  const values = { front: 'f', back: 'b', backFiles: [], removedMedia: [] };
  const files = [new File(['1'], 'first.png', { type: 'image/png' }), new File(['2'], 'last.png', { type: 'image/png' })];

  it('takes the last picked front file as the image of an image occlusion', () => {
    expect(noteSaveOptions({ ...values, type: 'image-occlusion', frontFiles: files })).toEqual({
      type: 'image-occlusion',
      imageFile: files[1],
    });
    expect(noteSaveOptions({ ...values, type: 'image-occlusion', frontFiles: [] })).toEqual({
      type: 'image-occlusion',
      imageFile: null,
    });
    expect(noteSaveOptions({ ...values, type: 'cloze', frontFiles: files })).toEqual({ type: 'cloze' });
  });

  it('refuses a type the editors do not know', () => {
    expect(() => noteSaveOptions({ ...values, type: 'audio' as never, frontFiles: [] })).toThrow(
      'Card type is not editable yet.',
    );
  });

  it('keeps the accepted answers and case flag of a typed-recall card', () => {
    const typed = (noteContent: unknown, type: DeckCard['type'] = 'typed-recall') => ({ type, noteContent }) as DeckCard;
    expect(existingTypedRecallOptions(typed({ acceptedAnswers: ['a', 3, 'b'], caseSensitive: true }))).toEqual({
      acceptedAnswers: ['a', 'b'],
      caseSensitive: true,
    });
    expect(existingTypedRecallOptions(typed({ acceptedAnswers: 'a', caseSensitive: 'yes' }))).toEqual({
      acceptedAnswers: [],
      caseSensitive: false,
    });
    expect(existingTypedRecallOptions(typed({ acceptedAnswers: ['a'], caseSensitive: true }, 'basic'))).toEqual({
      acceptedAnswers: [],
      caseSensitive: false,
    });
    expect(existingTypedRecallOptions(undefined)).toEqual({ acceptedAnswers: [], caseSensitive: false });
  });
});

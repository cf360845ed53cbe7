import {
  type CardType,
  clozeTextFromNote,
  createEmptyImageOcclusionContent,
  createEmptyMultipleChoiceContent,
  serializeImageOcclusionContent,
  serializeMultipleChoiceContent,
  toImageOcclusionContent,
  toMultipleChoiceContent,
  toReverseContent,
} from '../../notes/content';
import type { DeckCard } from '../../notes/service';

/** The two texts the type editors exchange with the dialog. */
export interface EditorTexts {
  front: string;
  back: string;
}

const both = (text: string): EditorTexts => ({ front: text, back: text });

/** For these types both texts hold the same value: the cloze text or the content's JSON text. */
export function sharesOneText(type: CardType): boolean {
  return type === 'cloze' || type === 'image-occlusion' || type === 'multiple-choice';
}

export function emptyImageOcclusionText(): string {
  return serializeImageOcclusionContent(createEmptyImageOcclusionContent());
}

export function editorInitialValues(card: DeckCard | null | undefined): EditorTexts {
  if (!card) return { front: '', back: '' };
  switch (card.type) {
    case 'reverse': {
      const { sideA, sideB } = toReverseContent(card.noteContent, card.front, card.back);
      return { front: sideA, back: sideB };
    }
    case 'cloze':
      return both(clozeTextFromNote(card.noteContent, card.back));
    case 'multiple-choice':
      return both(serializeMultipleChoiceContent(toMultipleChoiceContent(card.noteContent, card.front)));
    case 'image-occlusion':
      return both(serializeImageOcclusionContent(toImageOcclusionContent(card.noteContent)));
    default:
      return { front: card.front, back: card.back };
  }
}

/** The texts after the user picked another type while creating. */
export function textsAfterTypeSwitch(type: CardType, texts: EditorTexts): EditorTexts {
  switch (type) {
    case 'image-occlusion':
      return both(emptyImageOcclusionText());
    case 'multiple-choice':
      return both(serializeMultipleChoiceContent(createEmptyMultipleChoiceContent()));
    case 'cloze':
      return both(texts.front);
    default:
      return texts;
  }
}

/** The fresh draft after a created item: empty texts, or the empty content for image occlusion. */
export function draftTextsAfterCreate(type: CardType): EditorTexts {
  return type === 'image-occlusion' ? both(emptyImageOcclusionText()) : { front: '', back: '' };
}

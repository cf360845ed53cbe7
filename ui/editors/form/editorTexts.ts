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

/** The texts the user wrote in the text types; the types with stored content write none of their own. */
export function writtenTexts(type: CardType, texts: EditorTexts, written: EditorTexts): EditorTexts {
  if (type === 'image-occlusion' || type === 'multiple-choice') return written;
  if (type === 'cloze') return { front: texts.front, back: written.back };
  return texts;
}

export interface TypeSwitch {
  texts: EditorTexts;
  written: EditorTexts;
}

/**
 * Leaving `from` for `to` while creating. A type's stored content (the JSON text of multiple choice or
 * image occlusion) never lands in another type's fields: those get back what the user wrote.
 */
export function switchType(from: CardType, to: CardType, texts: EditorTexts, written: EditorTexts): TypeSwitch {
  const kept = writtenTexts(from, texts, written);
  return { texts: textsAfterTypeSwitch(to, kept), written: kept };
}

/** The texts a type starts from, given what the user wrote. */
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

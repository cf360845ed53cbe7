import type { CardMedia } from '../../data/cardMedia';
import { notifyContentChanged } from '../../data/dataEvents';
import { type CardType, DEFAULT_CARD_TYPE, isCardType } from '../content/cardTypes';
import { isJsonObject } from '../content/jsonObject';
import { parseMultipleChoiceContent } from '../content/multipleChoice';
import { createClozeNote, updateClozeNote } from './clozeNotes';
import type { CreatedNote } from './createdNote';
import { type DeckCard, toDeckCard } from './deckCard';
import { createImageOcclusionNote, updateImageOcclusionNote } from './imageOcclusionNotes';
import { createReverseNote, updateReverseNote } from './reverseNotes';
import {
  createBasicNote,
  createMultipleChoiceNote,
  createTypedRecallNote,
  updateBasicNote,
  updateMultipleChoiceNote,
  updateTypedRecallNote,
} from './singleCardNotes';

export interface NoteSaveOptions {
  type?: CardType;
  /** Image occlusion only: the picked image, not stored yet. */
  imageFile?: File | null;
}

/**
 * What the card editor hands over. For cloze, image occlusion and multiple choice, front and back
 * hold the same text: the cloze text or the content's JSON text.
 */
export interface CardEditorValues {
  type: CardType;
  front: string;
  back: string;
  frontFiles: File[];
  backFiles: File[];
  removedMedia: CardMedia[];
}

export interface TypedRecallOptions {
  acceptedAnswers: string[];
  caseSensitive: boolean;
}

export function noteSaveOptions(values: CardEditorValues): NoteSaveOptions {
  if (!isCardType(values.type)) throw new Error('Card type is not editable yet.');
  if (values.type === 'image-occlusion') return { type: values.type, imageFile: values.frontFiles.at(-1) ?? null };
  return { type: values.type };
}

/** The editor does not show these, so an edit must not lose them. */
export function existingTypedRecallOptions(card: DeckCard | undefined): TypedRecallOptions {
  if (card?.type !== 'typed-recall' || !isJsonObject(card.noteContent)) return { acceptedAnswers: [], caseSensitive: false };
  const { acceptedAnswers, caseSensitive } = card.noteContent;
  return {
    acceptedAnswers: Array.isArray(acceptedAnswers)
      ? acceptedAnswers.filter((answer): answer is string => typeof answer === 'string')
      : [],
    caseSensitive: caseSensitive === true,
  };
}

function createNoteOfType(
  deckId: string,
  type: CardType,
  front: string,
  back: string,
  options: NoteSaveOptions,
): Promise<CreatedNote<unknown>> {
  switch (type) {
    case 'cloze':
      return createClozeNote(deckId, front);
    case 'image-occlusion':
      return createImageOcclusionNote(deckId, front, options.imageFile ?? null);
    case 'reverse':
      return createReverseNote(deckId, front, back);
    case 'multiple-choice':
      return createMultipleChoiceNote(deckId, parseMultipleChoiceContent(front));
    case 'typed-recall':
      return createTypedRecallNote(deckId, { prompt: front, expectedAnswer: back, acceptedAnswers: [], caseSensitive: false });
    default:
      return createBasicNote(deckId, front, back);
  }
}

/** The new cards in the order of the host's records. */
export async function createNoteCards(
  deckId: string,
  front: string,
  back: string,
  options: NoteSaveOptions,
): Promise<DeckCard[]> {
  const type = options.type ?? DEFAULT_CARD_TYPE;
  const { records, content } = await createNoteOfType(deckId, type, front, back, options);
  notifyContentChanged();
  return records.map((record) => toDeckCard(record, type, content));
}

/**
 * An edit may delete cards (a cloze gap removed) and their reviews with them, so every view that
 * shows cards or reviews hears of it.
 */
export async function updateNoteCards(
  cards: readonly DeckCard[],
  cardId: string,
  front: string,
  back: string,
  options: NoteSaveOptions,
): Promise<void> {
  await writeNoteUpdate(cards, cardId, front, back, options);
  notifyContentChanged();
}

function writeNoteUpdate(
  cards: readonly DeckCard[],
  cardId: string,
  front: string,
  back: string,
  options: NoteSaveOptions,
): Promise<void> {
  switch (options.type ?? DEFAULT_CARD_TYPE) {
    case 'cloze':
      return updateClozeNote(cardId, front);
    case 'image-occlusion':
      return updateImageOcclusionNote(cardId, front, options.imageFile ?? null);
    case 'reverse':
      return updateReverseNote(cardId, front, back);
    case 'multiple-choice':
      return updateMultipleChoiceNote(cardId, parseMultipleChoiceContent(front));
    case 'typed-recall': {
      const kept = existingTypedRecallOptions(cards.find((card) => card.id === cardId));
      return updateTypedRecallNote(cardId, { prompt: front, expectedAnswer: back, ...kept });
    }
    default:
      return updateBasicNote(cardId, front, back);
  }
}

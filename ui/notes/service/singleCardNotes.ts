import { type BasicContent, normalizeBasicContent } from '../content/basic';
import type { CardType } from '../content/cardTypes';
import { type MultipleChoiceContent, multipleChoiceBackText, prepareMultipleChoiceContent } from '../content/multipleChoice';
import { type TypedRecallContent, normalizeTypedRecallContent } from '../content/typedRecall';
import type { CreatedNote } from './createdNote';
import { createSingleCardNote, newId, nowIso, updateSingleCardNote } from './noteCommands';

export interface SingleCard<Content> {
  type: CardType;
  content: Content;
  front: string;
  back: string;
}

/** Single-card notes use their type as the one template key. */
async function createSingleCard<Content>(
  deckId: string,
  card: SingleCard<Content>,
  databasePath?: string,
): Promise<CreatedNote<Content>> {
  const record = await createSingleCardNote(
    {
      cardId: newId(),
      noteId: newId(),
      deckId,
      cardType: card.type,
      templateKey: card.type,
      contentJson: JSON.stringify(card.content),
      front: card.front,
      back: card.back,
      createdAt: nowIso(),
    },
    databasePath,
  );
  return { records: [{ ...record, templateKey: card.type }], content: card.content };
}

async function updateSingleCard<Content>(cardId: string, card: SingleCard<Content>): Promise<void> {
  await updateSingleCardNote({
    cardId,
    fallbackNoteId: newId(),
    cardType: card.type,
    templateKey: card.type,
    contentJson: JSON.stringify(card.content),
    front: card.front,
    back: card.back,
    updatedAt: nowIso(),
  });
}

export function basicCard(front: string, back: string): SingleCard<BasicContent> {
  const content = normalizeBasicContent(front, back);
  return { type: 'basic', content, front: content.front, back: content.back };
}

export function typedRecallCard(value: TypedRecallContent): SingleCard<TypedRecallContent> {
  const content = normalizeTypedRecallContent(value);
  return { type: 'typed-recall', content, front: content.prompt, back: content.expectedAnswer };
}

function multipleChoiceCard(value: MultipleChoiceContent): SingleCard<MultipleChoiceContent> {
  const content = prepareMultipleChoiceContent(value);
  return { type: 'multiple-choice', content, front: content.prompt, back: multipleChoiceBackText(content) };
}

/** `databasePath`: a path the caller resolved for a whole run (the card import); left out, it is read afresh. */
export function createBasicNote(deckId: string, front: string, back: string, databasePath?: string) {
  return createSingleCard(deckId, basicCard(front, back), databasePath);
}

export function updateBasicNote(cardId: string, front: string, back: string) {
  return updateSingleCard(cardId, basicCard(front, back));
}

export function createTypedRecallNote(deckId: string, content: TypedRecallContent, databasePath?: string) {
  return createSingleCard(deckId, typedRecallCard(content), databasePath);
}

export function updateTypedRecallNote(cardId: string, content: TypedRecallContent) {
  return updateSingleCard(cardId, typedRecallCard(content));
}

export async function createMultipleChoiceNote(deckId: string, content: MultipleChoiceContent) {
  return createSingleCard(deckId, multipleChoiceCard(content));
}

export async function updateMultipleChoiceNote(cardId: string, content: MultipleChoiceContent) {
  return updateSingleCard(cardId, multipleChoiceCard(content));
}

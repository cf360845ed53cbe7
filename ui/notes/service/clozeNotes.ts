import { type ClozeContent, deriveClozeVariants } from '../content/cloze';
import type { CreatedNote } from './createdNote';
import {
  type CardVariant,
  createClozeNoteCommand,
  newId,
  nowIso,
  updateClozeNoteCommand,
  withFreshCardIds,
} from './noteCommands';

export interface BuiltNote<Content> {
  content: Content;
  variants: CardVariant[];
}

export function buildClozeNote(text: string): BuiltNote<ClozeContent> {
  const content = { text: text.trim() };
  const variants = deriveClozeVariants(content.text);
  if (variants.length === 0) throw new Error('Cloze text requires at least one deletion.');
  return { content, variants: withFreshCardIds(variants) };
}

export async function createClozeNote(deckId: string, text: string): Promise<CreatedNote<ClozeContent>> {
  const { content, variants } = buildClozeNote(text);
  const records = await createClozeNoteCommand({
    noteId: newId(),
    deckId,
    contentJson: JSON.stringify(content),
    variants,
    createdAt: nowIso(),
  });
  return { records, content };
}

export async function updateClozeNote(cardId: string, text: string): Promise<void> {
  const { content, variants } = buildClozeNote(text);
  await updateClozeNoteCommand({ cardId, contentJson: JSON.stringify(content), variants, updatedAt: nowIso() });
}

import { type ReverseContent, deriveReverseVariants } from '../content/reverse';
import type { BuiltNote } from './clozeNotes';
import type { CreatedNote } from './createdNote';
import { createReverseNoteCommand, newId, nowIso, updateReverseNoteCommand, withFreshCardIds } from './noteCommands';

export function buildReverseNote(sideA: string, sideB: string): BuiltNote<ReverseContent> {
  const content = { sideA: sideA.trim(), sideB: sideB.trim() };
  const variants = deriveReverseVariants(content);
  if (variants.length === 0) throw new Error('Both sides are required for a bidirectional card.');
  return { content, variants: withFreshCardIds(variants) };
}

export async function createReverseNote(deckId: string, sideA: string, sideB: string): Promise<CreatedNote<ReverseContent>> {
  const { content, variants } = buildReverseNote(sideA, sideB);
  const records = await createReverseNoteCommand({
    noteId: newId(),
    deckId,
    contentJson: JSON.stringify(content),
    variants,
    createdAt: nowIso(),
  });
  return { records, content };
}

export async function updateReverseNote(cardId: string, sideA: string, sideB: string): Promise<void> {
  const { content, variants } = buildReverseNote(sideA, sideB);
  await updateReverseNoteCommand({ cardId, contentJson: JSON.stringify(content), variants, updatedAt: nowIso() });
}

import { getDatabasePath } from '../../data/dataLocations';
import { invoke } from '../../platform';
import type { CardType } from '../content/cardTypes';

/** One card of a note as the host stores it; update commands keep the stored id of a known template key. */
export interface CardVariant {
  cardId: string;
  templateKey: string;
  front: string;
  back: string;
}

export interface NoteMediaInput {
  id: string;
  role: string;
  relativePath: string;
  mimeType: string;
  originalName: string;
  sortOrder: number;
}

export interface CardRecord {
  id: string;
  noteId: string;
  deckId: string;
  templateKey: string;
  front: string;
  back: string;
  createdAt: string;
}

export type SingleCardRecord = Omit<CardRecord, 'templateKey'>;

export function newId(): string {
  return crypto.randomUUID();
}

export function nowIso(): string {
  return new Date().toISOString();
}

// A caller that resolved the database path for a whole run of commands (the modal card import)
// passes it; every other call reads it afresh.
async function invokeNoteCommand<T>(name: string, args: object, databasePath?: string): Promise<T> {
  return invoke<T>(name, { databasePath: databasePath ?? (await getDatabasePath()), ...args });
}

export interface SingleCardNoteFields {
  cardType: CardType;
  templateKey: string;
  contentJson: string;
  front: string;
  back: string;
}

export function createSingleCardNote(
  args: SingleCardNoteFields & { cardId: string; noteId: string; deckId: string; createdAt: string },
  databasePath?: string,
): Promise<SingleCardRecord> {
  return invokeNoteCommand('create_single_card_note', args, databasePath);
}

export function updateSingleCardNote(
  args: SingleCardNoteFields & { cardId: string; fallbackNoteId: string; updatedAt: string },
): Promise<null> {
  return invokeNoteCommand('update_single_card_note', args);
}

export interface CreateVariantNoteArgs {
  noteId: string;
  deckId: string;
  contentJson: string;
  variants: CardVariant[];
  createdAt: string;
}

export interface UpdateVariantNoteArgs {
  cardId: string;
  contentJson: string;
  variants: CardVariant[];
  updatedAt: string;
}

export function createClozeNoteCommand(args: CreateVariantNoteArgs): Promise<CardRecord[]> {
  return invokeNoteCommand('create_cloze_note', args);
}

export function updateClozeNoteCommand(args: UpdateVariantNoteArgs): Promise<null> {
  return invokeNoteCommand('update_cloze_note', args);
}

export function createReverseNoteCommand(args: CreateVariantNoteArgs): Promise<CardRecord[]> {
  return invokeNoteCommand('create_reverse_note', args);
}

export function updateReverseNoteCommand(args: UpdateVariantNoteArgs): Promise<null> {
  return invokeNoteCommand('update_reverse_note', args);
}

export function createImageOcclusionNoteCommand(args: CreateVariantNoteArgs & { asset: NoteMediaInput }): Promise<CardRecord[]> {
  return invokeNoteCommand('create_image_occlusion_note', args);
}

/** Answers the relative path of the source image it replaced, or null. */
export function updateImageOcclusionNoteCommand(
  args: UpdateVariantNoteArgs & { replacementAsset: NoteMediaInput | null },
): Promise<string | null> {
  return invokeNoteCommand('update_image_occlusion_note', args);
}

/** Every update sends fresh ids; the host uses one only for a template key the note does not have yet. */
export function withFreshCardIds(variants: ReadonlyArray<Omit<CardVariant, 'cardId'>>): CardVariant[] {
  return variants.map(({ templateKey, front, back }) => ({ cardId: newId(), templateKey, front, back }));
}

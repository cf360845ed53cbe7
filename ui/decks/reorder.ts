import { compareDecks, sortDecks, type Deck } from './data/decks';
import { type SubjectArea } from './data/subjectAreas';

function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}

function groupKey(areaId: string | null): string {
  return areaId ?? '';
}

/**
 * The whole list after one deck was dropped at an index of a group: every group the move touches is
 * numbered 0, 1, 2, … again, so none keeps a gap. The list keeps its own order.
 */
export function reorderDecks(decks: readonly Deck[], deckId: string, targetAreaId: string | null, targetIndex: number): Deck[] {
  const moved = decks.find((deck) => deck.id === deckId);
  if (!moved) return [...decks];

  const sourceIndex = sortDecks(decks.filter((deck) => deck.subjectAreaId === moved.subjectAreaId)).findIndex(
    (deck) => deck.id === deckId,
  );
  const rest = decks.filter((deck) => deck.id !== deckId);
  const target = sortDecks(rest.filter((deck) => deck.subjectAreaId === targetAreaId));

  let index = targetIndex;
  if (moved.subjectAreaId === targetAreaId && sourceIndex < targetIndex) index -= 1;
  target.splice(clamp(index, 0, target.length), 0, { ...moved, subjectAreaId: targetAreaId });

  const renumbered = new Map<string, Deck>();
  target.forEach((deck, position) => renumbered.set(deck.id, { ...deck, subjectAreaId: targetAreaId, sortOrder: position }));
  const otherGroups = new Map<string, Deck[]>();
  for (const deck of rest) {
    if (deck.subjectAreaId === targetAreaId) continue;
    const key = groupKey(deck.subjectAreaId);
    otherGroups.set(key, [...(otherGroups.get(key) ?? []), deck]);
  }
  for (const group of otherGroups.values()) {
    [...group].sort(compareDecks).forEach((deck, position) => renumbered.set(deck.id, { ...deck, sortOrder: position }));
  }
  return decks.map((deck) => renumbered.get(deck.id) ?? deck);
}

export function compareSubjectAreas(a: SubjectArea, b: SubjectArea): number {
  if (a.sortOrder !== b.sortOrder) return a.sortOrder - b.sortOrder;
  return a.createdAt === b.createdAt ? 0 : a.createdAt < b.createdAt ? -1 : 1;
}

export function sortSubjectAreas(areas: readonly SubjectArea[]): SubjectArea[] {
  return [...areas].sort(compareSubjectAreas);
}

/** The areas in their new order, numbered 0..n-1. */
export function reorderSubjectAreas(areas: readonly SubjectArea[], areaId: string, targetIndex: number): SubjectArea[] {
  const ordered = sortSubjectAreas(areas);
  const sourceIndex = ordered.findIndex((area) => area.id === areaId);
  if (sourceIndex < 0) return ordered;
  const [moved] = ordered.splice(sourceIndex, 1);
  const index = clamp(sourceIndex < targetIndex ? targetIndex - 1 : targetIndex, 0, ordered.length);
  ordered.splice(index, 0, moved);
  return ordered.map((area, position) => ({ ...area, sortOrder: position }));
}

import { describe, expect, it } from 'vitest';
import { sortDecks, type Deck } from './data/decks';
import { type SubjectArea } from './data/subjectAreas';
import { reorderDecks, reorderSubjectAreas } from './reorder';

function deck(id: string, subjectAreaId: string | null, sortOrder: number, createdAt = '2025-01-01T00:00:00.000Z'): Deck {
  return {
    id,
    name: id,
    description: '',
    cardCount: 0,
    createdAt,
    subjectAreaId,
    sortOrder,
    coverPath: null,
    coverMimeType: null,
    coverOriginalName: null,
  };
}

function area(id: string, sortOrder: number, createdAt = '2025-01-01T00:00:00.000Z'): SubjectArea {
  return { id, name: id, sortOrder, createdAt };
}

// Each group as "id:order" in display order, groups by key.
function layout(decks: Deck[]): Record<string, string[]> {
  const groups: Record<string, string[]> = {};
  for (const item of sortDecks(decks)) (groups[item.subjectAreaId ?? '-'] ??= []).push(`${item.id}:${item.sortOrder}`);
  return groups;
}

// A gap after C in x, a duplicate number in y (the newer deck first), one ungrouped deck.
const library = [
  deck('A', 'x', 0),
  deck('B', 'x', 1),
  deck('C', 'x', 2),
  deck('D', 'x', 5),
  deck('Y-old', 'y', 0, '2024-01-01T00:00:00.000Z'),
  deck('Y-new', 'y', 0, '2025-06-01T00:00:00.000Z'),
  deck('U', null, 3),
];

describe('reorderDecks', () => {
  it.each([
    ['B after D in its own group', 'B', 'x', 4, { x: ['A:0', 'C:1', 'D:2', 'B:3'] }],
    ['B before D in its own group', 'B', 'x', 3, { x: ['A:0', 'C:1', 'B:2', 'D:3'] }],
    ['D before A in its own group', 'D', 'x', 0, { x: ['D:0', 'A:1', 'B:2', 'C:3'] }],
    ['B on its own place', 'B', 'x', 1, { x: ['A:0', 'B:1', 'C:2', 'D:3'] }],
    ['past the end, clamped', 'A', 'x', 99, { x: ['B:0', 'C:1', 'D:2', 'A:3'] }],
    ['before the first deck of another group', 'C', 'y', 0, { x: ['A:0', 'B:1', 'D:2'], y: ['C:0', 'Y-new:1', 'Y-old:2'] }],
    ['to the end of the ungrouped group', 'Y-new', null, 1, { y: ['Y-old:0'], '-': ['U:0', 'Y-new:1'] }],
  ])('%s', (_, deckId, targetAreaId, targetIndex, expected) => {
    const result = reorderDecks(library, deckId, targetAreaId, targetIndex);
    expect(result.map((item) => item.id)).toEqual(library.map((item) => item.id));
    expect(layout(result)).toMatchObject(expected);
  });

  it('returns an unchanged copy for an unknown deck', () => {
    const result = reorderDecks(library, 'nope', 'x', 0);
    expect(result).toEqual(library);
    expect(result).not.toBe(library);
  });
});

describe('reorderSubjectAreas', () => {
  const areas = [
    area('c', 2),
    area('a', 0),
    area('b-new', 1, '2025-02-01T00:00:00.000Z'),
    area('b-old', 1, '2024-02-01T00:00:00.000Z'),
  ];

  it.each([
    ['a after the last', 'a', 4, ['b-old', 'b-new', 'c', 'a']],
    ['c to the front', 'c', 0, ['c', 'a', 'b-old', 'b-new']],
    ['a before b-new', 'a', 2, ['b-old', 'a', 'b-new', 'c']],
    ['unknown area keeps the sorted order', 'zzz', 0, ['a', 'b-old', 'b-new', 'c']],
  ])('%s', (_, areaId, targetIndex, expected) => {
    const result = reorderSubjectAreas(areas, areaId, targetIndex);
    expect(result.map((item) => item.id)).toEqual(expected);
    if (areaId !== 'zzz') expect(result.map((item) => item.sortOrder)).toEqual([0, 1, 2, 3]);
  });
});

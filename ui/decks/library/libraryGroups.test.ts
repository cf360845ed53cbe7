import { describe, expect, it } from 'vitest';
import type { Deck } from '../data/decks';
import type { SubjectArea } from '../data/subjectAreas';
import { buildLibraryView, UNGROUPED_KEY } from './libraryGroups';

function deck(name: string, subjectAreaId: string | null, sortOrder: number, description = ''): Deck {
  return {
    id: name,
    name,
    description,
    cardCount: 0,
    createdAt: '2025-01-01T00:00:00.000Z',
    subjectAreaId,
    sortOrder,
    coverPath: null,
    coverMimeType: null,
    coverOriginalName: null,
  };
}

const areas: SubjectArea[] = [
  { id: 'med', name: 'Medizin', sortOrder: 1, createdAt: '' },
  { id: 'lang', name: 'Sprachen', sortOrder: 0, createdAt: '' },
];
const decks = [
  deck('Anatomie', 'med', 1),
  deck('Pharmakologie', 'med', 0, 'Wirkstoffe'),
  deck('Spanisch', 'lang', 0),
  deck('Ärzte-Latein', null, 0),
  deck('Statistik', null, 1, 'für Mediziner'),
];

function view(search: string) {
  const result = buildLibraryView(decks, areas, {
    query: search.trim().toLocaleLowerCase('de-DE'),
    lowerCase: (text) => text.toLocaleLowerCase('de-DE'),
    ungroupedLabel: 'Ohne Themenbereich',
  });
  return {
    groups: result.groups.map((group) => `${group.key}#${group.areaIndex}: ${group.decks.map((item) => item.name).join(', ')}`),
    noResults: result.noResults,
  };
}

describe('buildLibraryView', () => {
  it.each([
    ['', ['lang#0: Spanisch', 'med#1: Pharmakologie, Anatomie', `${UNGROUPED_KEY}#2: Ärzte-Latein, Statistik`], false],
    // The area's name matches: all of its decks, matching or not.
    ['  MEDIZIN ', ['med#1: Pharmakologie, Anatomie', `${UNGROUPED_KEY}#2: Statistik`], false],
    ['wirkstoffe', ['med#1: Pharmakologie'], false],
    ['ärzte', [`${UNGROUPED_KEY}#2: Ärzte-Latein`], false],
    ['ohne', [`${UNGROUPED_KEY}#2: `], true],
    ['zzz', [], true],
  ])('query %j', (search, groups, noResults) => {
    expect(view(search)).toEqual({ groups, noResults });
  });

  it.each([
    ['', `${UNGROUPED_KEY}#2: Ärzte-Latein, Statistik, Verwaist`],
    ['verw', `${UNGROUPED_KEY}#2: Verwaist`],
  ])('lists a deck whose area is unknown among the ungrouped ones (query %j)', (search, ungrouped) => {
    const result = buildLibraryView([...decks, deck('Verwaist', 'gone', 2)], areas, {
      query: search,
      lowerCase: (text) => text.toLocaleLowerCase('de-DE'),
      ungroupedLabel: 'Ohne Themenbereich',
    });
    const group = result.groups.find((shown) => shown.key === UNGROUPED_KEY);
    expect(`${group?.key}#${group?.areaIndex}: ${group?.decks.map((item) => item.name).join(', ')}`).toBe(ungrouped);
    expect(result.noResults).toBe(false);
  });
});

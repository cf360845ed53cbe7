import { sortDecks, type Deck } from '../data/decks';
import { type SubjectArea } from '../data/subjectAreas';
import { sortSubjectAreas } from '../reorder';

export const UNGROUPED_KEY = '__ungrouped__';

export interface LibraryGroup {
  key: string;
  area: SubjectArea | null;
  /** Position among all areas; the ungrouped group comes after them. */
  areaIndex: number;
  decks: Deck[];
}

export interface LibraryView {
  groups: LibraryGroup[];
  /** A query is set and it found neither an area nor an ungrouped deck. */
  noResults: boolean;
}

export interface LibraryQuery {
  /** Trimmed and lower-cased in the interface's locale. */
  query: string;
  lowerCase: (text: string) => string;
  ungroupedLabel: string;
}

export function buildLibraryView(decks: readonly Deck[], areas: readonly SubjectArea[], search: LibraryQuery): LibraryView {
  const { query, lowerCase } = search;
  const contains = (text: string) => lowerCase(text).includes(query);
  const deckMatches = (deck: Deck) => query === '' || contains(deck.name) || contains(deck.description);
  const sorted = sortDecks(decks);

  const orderedAreas = sortSubjectAreas(areas);
  const groups: LibraryGroup[] = [];
  orderedAreas.forEach((area, areaIndex) => {
    const areaDecks = sorted.filter((deck) => deck.subjectAreaId === area.id);
    const nameMatches = query === '' || contains(area.name);
    const shown = nameMatches ? areaDecks : areaDecks.filter(deckMatches);
    if (nameMatches || shown.length > 0) groups.push({ key: area.id, area, areaIndex, decks: shown });
  });
  const areaGroupShown = groups.length > 0;

  // A deck whose area is gone (or never was, in a file from elsewhere) is listed with the ungrouped ones.
  const areaIds = new Set(areas.map((area) => area.id));
  const isUngrouped = (deck: Deck) => deck.subjectAreaId === null || !areaIds.has(deck.subjectAreaId);
  const ungrouped = sorted.filter((deck) => isUngrouped(deck) && deckMatches(deck));
  if (query === '' || contains(search.ungroupedLabel) || ungrouped.length > 0) {
    groups.push({ key: UNGROUPED_KEY, area: null, areaIndex: orderedAreas.length, decks: ungrouped });
  }
  return { groups, noResults: query !== '' && !areaGroupShown && ungrouped.length === 0 };
}

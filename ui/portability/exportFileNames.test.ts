import { describe, expect, it } from 'vitest';
import { exportDeckId, exportScopeSlug, sanitizeFileNamePart } from './exportFileNames';

describe('export file names', () => {
  it.each([
    ['  Bio/Chemie: Teil 1.  ', 'Bio-Chemie-Teil-1'],
    ['./\\..//', 'deck'],
    ['', 'deck'],
    ['Spanisch', 'Spanisch'],
    ['a<b>c"d|e?f*g', 'a-b-c-d-e-f-g'],
    ['tab\there\u0001x', 'tab-here-x'],
    ['.hidden.', 'hidden'],
    ['Wörter  und   Sätze', 'Wörter-und-Sätze'],
    ['--a--b--', 'a-b'],
  ])('%j becomes %j', (name, expected) => {
    expect(sanitizeFileNamePart(name)).toBe(expected);
  });

  it('names the scope and gives the deck id of a one-deck request only', () => {
    const all = { format: 'csv', scope: { kind: 'all' } } as const;
    const deck = { format: 'backup', scope: { kind: 'deck', deckId: 'd1', deckName: ' Latein ' } } as const;
    expect([exportScopeSlug(all), exportDeckId(all)]).toEqual(['all-decks', undefined]);
    expect([exportScopeSlug(deck), exportDeckId(deck)]).toEqual(['Latein', 'd1']);
  });
});

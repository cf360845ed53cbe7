import { describe, expect, it } from 'vitest';
import type { DeckCard } from './deckCard';
import { groupLearningItems, learningItemCardIds, learningItemText } from './learningItems';

const card = (id: string, fields: Partial<DeckCard>): DeckCard => ({
  id,
  deckId: 'deck',
  noteId: null,
  type: 'basic',
  templateKey: 'basic',
  noteContent: null,
  front: `front ${id}`,
  back: `back ${id}`,
  createdAt: '2025-01-01T00:00:00.000Z',
  frontMedia: [],
  backMedia: [],
  ...fields,
});

describe('groupLearningItems', () => {
  const cloze = {
    type: 'cloze' as const,
    noteId: 'n-cloze',
    createdAt: '2025-01-02T00:00:00.000Z',
    noteContent: { text: '{{c1::a}} {{c2::b}}' },
  };
  const cards = [
    card('old-basic', { noteId: 'n-basic', createdAt: '2025-01-01T00:00:00.000Z' }),
    card('c1', { ...cloze, templateKey: 'cloze:c1' }),
    card('legacy', { createdAt: '2025-01-03T00:00:00.000Z' }),
    card('c2', { ...cloze, templateKey: 'cloze:c2' }),
    card('same-time', { noteId: 'n-other', createdAt: '2025-01-02T00:00:00.000Z' }),
  ];

  it('makes one item per note, newest first, with its cards in load order', () => {
    const items = groupLearningItems(cards);
    expect(items.map((item) => item.id)).toEqual(['card:legacy', 'note:n-cloze', 'note:n-other', 'note:n-basic']);
    const clozeItem = items[1];
    expect(learningItemCardIds(clozeItem)).toEqual(['c1', 'c2']);
    expect(clozeItem).toMatchObject({ noteId: 'n-cloze', type: 'cloze', createdAt: cloze.createdAt });
    expect(clozeItem.representative.id).toBe('c1');
  });

  it('lists a cloze item by its text, an image item by prompt and labels, any other by its front', () => {
    const imageCard = card('io', {
      type: 'image-occlusion',
      noteId: 'n-io',
      noteContent: {
        imageAssetId: 'a',
        prompt: ' Organs ',
        masks: [
          { id: 'm1', x: 0, y: 0, width: 0.1, height: 0.1, label: 'Heart' },
          { id: 'm2', x: 0, y: 0, width: 0.1, height: 0.1, label: ' ' },
          { id: 'm3', x: 0, y: 0, width: 0.1, height: 0.1, label: 'Lung' },
        ],
      },
    });
    const brokenCloze = card('broken', { type: 'cloze', noteId: 'n-broken', noteContent: null });
    const texts = groupLearningItems([...cards, imageCard, brokenCloze]).map((item) => [item.id, learningItemText(item)]);
    expect(Object.fromEntries(texts)).toMatchObject({
      'note:n-cloze': '{{c1::a}} {{c2::b}}',
      'note:n-io': 'Organs Heart Lung',
      'note:n-broken': 'front broken',
      'note:n-basic': 'front old-basic',
    });
  });
});

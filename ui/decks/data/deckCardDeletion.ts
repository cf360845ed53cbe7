import type { DatabaseStatements } from '../../data/database';

/**
 * Deletes the deck's notes and cards with their reviews, inside the caller's transaction. The derived rows
 * of the deck's cards go by the deck in one statement each, so the cards' own triggers find nothing left to do.
 */
export async function deleteDeckCards(statements: DatabaseStatements, deckId: string): Promise<void> {
  await statements.execute('DELETE FROM card_review_facts WHERE deck_id = $1', [deckId]);
  await statements.execute('DELETE FROM card_notes WHERE deck_id = $1', [deckId]);
  await statements.execute('DELETE FROM cards WHERE deck_id = $1', [deckId]);
}

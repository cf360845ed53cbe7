export function DecksPage() {
  return <section data-section="decks" />;
}

function scrollingBox(element: HTMLElement): HTMLElement | null {
  for (let box = element.parentElement; box; box = box.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(box).overflowY)) return box;
  }
  return null;
}

/**
 * Brings the panel under the card into view, but never so far that the card's top leaves it: in a
 * low window the question stays whole on screen and the panel shows as much as fits.
 */
export function scrollBelowCard(panel: HTMLElement) {
  const box = scrollingBox(panel);
  if (!box) return;
  const view = box.getBoundingClientRect();
  const hidden = panel.getBoundingClientRect().bottom - view.bottom;
  if (hidden <= 0) return;
  const card = box.querySelector('[data-slot="study-card"]');
  const room = card ? card.getBoundingClientRect().top - view.top : hidden;
  const by = Math.min(hidden, room);
  if (by > 0) box.scrollBy({ top: by });
}

const CANDIDATES =
  'a[href], button, input, select, textarea, iframe, summary, [tabindex], [contenteditable]:not([contenteditable="false"])';

/** What Tab can reach inside the container, in document order; of a radio group only its stop. */
export function tabStops(container: HTMLElement): HTMLElement[] {
  const stops: HTMLElement[] = [];
  const radioGroups = new Map<string, HTMLInputElement[]>();
  for (const element of container.querySelectorAll<HTMLElement>(CANDIDATES)) {
    if (element.tabIndex < 0 || element.closest('[inert]') || !element.checkVisibility({ visibilityProperty: true })) continue;
    if ('disabled' in element && element.disabled === true) continue;
    if (element instanceof HTMLInputElement && element.type === 'hidden') continue;
    if (element instanceof HTMLInputElement && element.type === 'radio' && element.name !== '') {
      const group = radioGroups.get(element.name);
      if (group) {
        group.push(element);
        continue;
      }
      radioGroups.set(element.name, [element]);
    }
    stops.push(element);
  }
  // The browser stops on a group's checked radio, or on its first one when none is checked.
  return stops.map((stop) => {
    if (!(stop instanceof HTMLInputElement) || stop.type !== 'radio') return stop;
    return radioGroups.get(stop.name)?.find((radio) => radio.checked) ?? stop;
  });
}

const follows = (reference: Node, other: Node) =>
  (reference.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
const precedes = (reference: Node, other: Node) =>
  (reference.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_PRECEDING) !== 0 && !other.contains(reference);

/**
 * Wraps a Tab that would leave the container to its other end, at once: a focus move queued for
 * a later frame loses against quick or repeated presses and lets the focus reach the page behind.
 * Inside the container the browser's own order applies.
 */
export function keepTabInside(event: KeyboardEvent, container: HTMLElement) {
  if (event.key !== 'Tab' || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const stops = tabStops(container);
  const active = document.activeElement;
  if (stops.length === 0) {
    event.preventDefault();
    return;
  }
  const inside = active instanceof HTMLElement && container.contains(active);
  let target: HTMLElement | undefined;
  if (!inside) target = event.shiftKey ? stops.at(-1) : stops[0];
  else if (event.shiftKey && !stops.some((stop) => precedes(active, stop))) target = stops.at(-1);
  else if (!event.shiftKey && !stops.some((stop) => follows(active, stop))) target = stops[0];
  if (!target) return;
  event.preventDefault();
  target.focus();
}

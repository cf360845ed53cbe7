/**
 * A ref callback that gives the element the keyboard focus when it appears while the focus is nowhere
 * (the control the user just used went away), so the next Tab starts at the user's next step. Kept at
 * module level so that React calls it once per element.
 */
export function focusOnMount(element: HTMLElement | null): void {
  if (element === null) return;
  const focused = document.activeElement;
  if (focused !== null && focused !== document.body) return;
  element.focus({ preventScroll: true });
}

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number']);
const CONTROLS = 'button, a, select, [role="button"]';

export type PrimaryActionKeyEvent = Pick<
  KeyboardEvent,
  'key' | 'repeat' | 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'target'
>;

/** Enter reveals the answer, but never takes over a control, a multi-line field or an editable element. */
export function triggersPrimaryAction(event: PrimaryActionKeyEvent): boolean {
  if (event.key !== 'Enter' || event.repeat) return false;
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return false;
  const target = event.target;
  if (!(target instanceof Element)) return true;
  if (target.closest(CONTROLS)) return false;
  if (target instanceof HTMLTextAreaElement) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return false;
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type);
  return true;
}

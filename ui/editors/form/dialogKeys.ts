export interface DialogKeyEvent {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  repeat: boolean;
  /** The focus is in a text field or editable element, or inside a button, select, link or button role. */
  targetTakesEnter: boolean;
  /** The focus is in a one-line input, where Enter would submit the form by itself. */
  targetIsOneLineInput: boolean;
}

export interface DialogKeyState {
  saving: boolean;
  canSave: boolean;
}

export interface DialogKeyDecision {
  action: 'close' | 'save' | null;
  preventDefault: boolean;
}

const IGNORED: DialogKeyDecision = { action: null, preventDefault: false };

export function dialogKeyDecision(event: DialogKeyEvent, state: DialogKeyState): DialogKeyDecision {
  if (event.repeat) return IGNORED;
  if (event.key === 'Escape') return { action: state.saving ? null : 'close', preventDefault: true };
  if (event.key !== 'Enter') return IGNORED;
  const withModifier = event.ctrlKey || event.metaKey;
  if (!withModifier && event.targetTakesEnter) return { action: null, preventDefault: event.targetIsOneLineInput };
  if (!state.canSave || state.saving) return IGNORED;
  return { action: 'save', preventDefault: true };
}

// Input types that do not take text; Enter there is free for the dialog.
const NON_TEXT_INPUTS = new Set(['checkbox', 'radio', 'range', 'color']);

export function isOneLineInput(element: Element | null): boolean {
  return element instanceof HTMLInputElement && !NON_TEXT_INPUTS.has(element.type);
}

/** Whether Enter belongs to the focused element rather than to the dialog. */
export function elementTakesEnter(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return isOneLineInput(element);
  if (element instanceof HTMLElement && element.isContentEditable) return true;
  return element.closest('button, select, a, [role="button"]') !== null;
}

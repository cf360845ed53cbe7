import { describe, expect, it } from 'vitest';
import { type DialogKeyEvent, type DialogKeyState, dialogKeyDecision } from './dialogKeys';

const key = (fields: Partial<DialogKeyEvent>): DialogKeyEvent => ({
  key: 'Enter',
  ctrlKey: false,
  metaKey: false,
  repeat: false,
  targetTakesEnter: false,
  targetIsOneLineInput: false,
  ...fields,
});
const ready: DialogKeyState = { saving: false, canSave: true };
const saving: DialogKeyState = { saving: true, canSave: true };
const invalid: DialogKeyState = { saving: false, canSave: false };

describe('dialogKeyDecision', () => {
  it.each<[string, DialogKeyEvent, DialogKeyState, ReturnType<typeof dialogKeyDecision>]>([
    ['Escape closes', key({ key: 'Escape' }), ready, { action: 'close', preventDefault: true }],
    [
      'Escape during a save does nothing but is still swallowed',
      key({ key: 'Escape' }),
      saving,
      { action: null, preventDefault: true },
    ],
    ['Enter on the dialog background saves', key({}), ready, { action: 'save', preventDefault: true }],
    ['Enter inside a text area does not save', key({ targetTakesEnter: true }), ready, { action: null, preventDefault: false }],
    [
      'Enter inside a one-line field neither saves nor submits the form by itself',
      key({ targetTakesEnter: true, targetIsOneLineInput: true }),
      ready,
      { action: null, preventDefault: true },
    ],
    [
      'Ctrl+Enter inside a text field saves',
      key({ ctrlKey: true, targetTakesEnter: true }),
      ready,
      { action: 'save', preventDefault: true },
    ],
    ['Cmd+Enter saves', key({ metaKey: true }), ready, { action: 'save', preventDefault: true }],
    ['Ctrl+Enter on invalid content does nothing', key({ ctrlKey: true }), invalid, { action: null, preventDefault: false }],
    ['Ctrl+Enter during a save does nothing', key({ ctrlKey: true }), saving, { action: null, preventDefault: false }],
    ['a repeated Escape is ignored', key({ key: 'Escape', repeat: true }), ready, { action: null, preventDefault: false }],
    ['a repeated Enter is ignored', key({ repeat: true, ctrlKey: true }), ready, { action: null, preventDefault: false }],
    ['other keys are left alone', key({ key: 'a', ctrlKey: true }), ready, { action: null, preventDefault: false }],
  ])('%s', (_name, event, state, expected) => {
    expect(dialogKeyDecision(event, state)).toEqual(expected);
  });
});

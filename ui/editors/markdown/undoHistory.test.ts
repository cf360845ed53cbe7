import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TYPING_COALESCE_MS, UNDO_HISTORY_LIMIT, UndoHistory } from './undoHistory';

// A caller that passes every sent text straight back, as the dialog does.
function editor(initial = '') {
  let value = initial;
  const history: UndoHistory = new UndoHistory(initial, (text) => {
    value = text;
    history.observe(text);
  });
  return {
    history,
    get value() {
      return value;
    },
    setFromOutside(text: string) {
      value = text;
      history.observe(text);
    },
  };
}

describe('UndoHistory', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('undoes a quick run of keystrokes as one step', () => {
    const e = editor('x');
    for (const text of ['xa', 'xab', 'xabc']) {
      e.history.commitTyping(text);
      vi.advanceTimersByTime(TYPING_COALESCE_MS - 1);
    }
    expect(e.history.undo()).toBe('x');
    expect(e.history.canUndo).toBe(false);
  });

  it('makes a pause of the coalescing delay the end of a step', () => {
    const e = editor('');
    e.history.commitTyping('a');
    vi.advanceTimersByTime(1000);
    e.history.commitTyping('ab');
    expect(e.history.undo()).toBe('a');
    expect(e.history.undo()).toBe('');
  });

  it('keeps at most the limit of steps, dropping the oldest', () => {
    const e = editor('0');
    for (let step = 1; step <= UNDO_HISTORY_LIMIT + 1; step += 1) e.history.commitCommand(String(step));
    let oldest: string | null = null;
    for (let restored = e.history.undo(); restored !== null; restored = e.history.undo()) oldest = restored;
    expect(oldest).toBe('1');
    expect(e.value).toBe('1');
  });

  it('empties the redo stack on a new command after an undo', () => {
    const e = editor('a');
    e.history.commitCommand('b');
    e.history.undo();
    expect(e.history.canRedo).toBe(true);
    e.history.commitCommand('c');
    expect(e.history.canRedo).toBe(false);
    expect(e.history.redo()).toBeNull();
  });

  it('redoes what was undone and ignores a command that changes nothing', () => {
    const e = editor('a');
    e.history.commitCommand('a');
    expect(e.history.canUndo).toBe(false);
    e.history.commitCommand('b');
    e.history.undo();
    expect(e.history.redo()).toBe('b');
    expect(e.value).toBe('b');
    expect(e.history.undo()).toBe('a');
  });

  it('a command ends a running burst, so the keystrokes after it are a step of their own', () => {
    const e = editor('');
    e.history.commitTyping('a');
    e.history.commitCommand('**a**');
    e.history.commitTyping('**a**b');
    expect(e.history.undo()).toBe('**a**');
    expect(e.history.undo()).toBe('a');
  });

  it('leaves nothing to undo after the caller replaced the value', () => {
    const e = editor('typed');
    e.history.commitCommand('typed **bold**');
    e.setFromOutside('{"prompt":""}');
    expect(e.history.canUndo).toBe(false);
    expect(e.history.undo()).toBeNull();
    expect(e.value).toBe('{"prompt":""}');
  });

  it('does not mistake a render that lags behind fast typing for an outside change', () => {
    let value = '';
    const history = new UndoHistory('', (text) => {
      value = text;
    });
    history.commitTyping('a');
    history.commitTyping('ab');
    history.observe('a');
    history.observe('ab');
    expect(value).toBe('ab');
    expect(history.undo()).toBe('');
  });
});

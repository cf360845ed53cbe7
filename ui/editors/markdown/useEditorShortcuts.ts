import type { ClipboardEvent, KeyboardEvent } from 'react';
import { htmlTableToMarkdown } from './htmlTableToMarkdown';
import { planPaste } from './planPaste';
import { PLACEHOLDERS } from './textCommands';
import type { TextareaCommands } from './useTextareaCommands';
import type { UndoHistoryControls } from './useUndoHistory';

export interface EditorShortcuts {
  undoWithSelection: () => void;
  redoWithSelection: () => void;
  handlePaste: (event: ClipboardEvent<HTMLTextAreaElement>) => void;
  handleKeyDown: (event: KeyboardEvent<HTMLTextAreaElement>) => void;
}

export function useEditorShortcuts(history: UndoHistoryControls, commands: TextareaCommands): EditorShortcuts {
  const caretAtEnd = (restored: string | null) => {
    if (restored !== null) commands.restoreSelection(restored.length, restored.length);
  };
  const undoWithSelection = () => caretAtEnd(history.undo());
  const redoWithSelection = () => caretAtEnd(history.redo());

  const handlePaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const state = commands.current();
    if (!state) return;
    const html = event.clipboardData.getData('text/html');
    const next = planPaste(state, {
      plain: event.clipboardData.getData('text/plain'),
      htmlTable: html === '' ? null : htmlTableToMarkdown(html),
    });
    if (next === null) return;
    event.preventDefault();
    commands.apply(next);
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (!event.ctrlKey && !event.metaKey) return;
    const action = shortcutAction(event.key.toLowerCase(), event.shiftKey);
    if (!action) return;
    event.preventDefault();
    switch (action) {
      case 'undo':
        return undoWithSelection();
      case 'redo':
        return redoWithSelection();
      case 'bold':
        return commands.wrapSelection('**', '**', PLACEHOLDERS.bold);
      case 'italic':
        return commands.wrapSelection('*', '*', PLACEHOLDERS.italic);
      case 'link':
        return commands.insertLink();
    }
  };

  return { undoWithSelection, redoWithSelection, handlePaste, handleKeyDown };
}

export type ShortcutAction = 'undo' | 'redo' | 'bold' | 'italic' | 'link';

/** The command of a key pressed with Ctrl or Cmd; the key is compared in lower case. */
export function shortcutAction(key: string, shift: boolean): ShortcutAction | null {
  switch (key) {
    case 'z':
      return shift ? 'redo' : 'undo';
    case 'y':
      return 'redo';
    case 'b':
      return 'bold';
    case 'i':
      return 'italic';
    case 'k':
      return 'link';
    default:
      return null;
  }
}

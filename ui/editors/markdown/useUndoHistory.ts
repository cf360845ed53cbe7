import { useEffect, useState } from 'react';
import { UndoHistory } from './undoHistory';

export interface UndoHistoryControls {
  canUndo: boolean;
  canRedo: boolean;
  commitCommand: (text: string) => void;
  commitTyping: (text: string) => void;
  undo: () => string | null;
  redo: () => string | null;
}

export function useUndoHistory(value: string, onChange: (text: string) => void): UndoHistoryControls {
  const [history] = useState(() => new UndoHistory(value, onChange));
  useEffect(() => history.sendTo(onChange), [history, onChange]);
  // Seen during render, so that the toolbar already reflects a history emptied by an outside change.
  history.observe(value);

  useEffect(() => () => history.endBurst(), [history]);

  return {
    canUndo: history.canUndo,
    canRedo: history.canRedo,
    commitCommand: (text) => history.commitCommand(text),
    commitTyping: (text) => history.commitTyping(text),
    undo: () => history.undo(),
    redo: () => history.redo(),
  };
}

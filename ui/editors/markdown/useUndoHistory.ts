import { useEffect, useRef } from 'react';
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
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;
  const historyRef = useRef<UndoHistory | null>(null);
  historyRef.current ??= new UndoHistory(value, (text) => onChangeRef.current(text));
  const history = historyRef.current;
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

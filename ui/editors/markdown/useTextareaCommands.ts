import { type RefObject, useCallback } from 'react';
import {
  type TextSelection,
  insertBlock as insertBlockInto,
  insertHeading as insertHeadingInto,
  insertLink as insertLinkInto,
  prefixLines as prefixLinesOf,
  wrapSelection as wrapSelectionOf,
} from './textCommands';

export interface TextareaCommands {
  wrapSelection: (prefix: string, suffix: string, placeholder: string) => void;
  prefixLines: (prefixOf: (lineIndex: number) => string) => void;
  insertBlock: (block: string) => void;
  insertLink: () => void;
  insertHeading: () => void;
  restoreSelection: (start: number, end: number) => void;
  /** Commits a finished edit and puts its selection back. */
  apply: (next: TextSelection) => void;
  current: () => TextSelection | null;
}

export function useTextareaCommands(
  textareaRef: RefObject<HTMLTextAreaElement | null>,
  commitCommand: (text: string) => void,
): TextareaCommands {
  const current = useCallback((): TextSelection | null => {
    const textarea = textareaRef.current;
    if (!textarea) return null;
    return { value: textarea.value, selectionStart: textarea.selectionStart, selectionEnd: textarea.selectionEnd };
  }, [textareaRef]);

  // The text area receives the new value only after the next render.
  const restoreSelection = useCallback(
    (start: number, end: number) => {
      requestAnimationFrame(() => {
        const textarea = textareaRef.current;
        if (!textarea) return;
        textarea.focus();
        textarea.setSelectionRange(start, end);
      });
    },
    [textareaRef],
  );

  const apply = useCallback(
    (next: TextSelection) => {
      commitCommand(next.value);
      restoreSelection(next.selectionStart, next.selectionEnd);
    },
    [commitCommand, restoreSelection],
  );

  const run = (command: (state: TextSelection) => TextSelection) => {
    const state = current();
    if (state) apply(command(state));
  };

  return {
    wrapSelection: (prefix, suffix, placeholder) => run((state) => wrapSelectionOf(state, prefix, suffix, placeholder)),
    prefixLines: (prefixOf) => run((state) => prefixLinesOf(state, prefixOf)),
    insertBlock: (block) => run((state) => insertBlockInto(state, block)),
    insertLink: () => run(insertLinkInto),
    insertHeading: () => run(insertHeadingInto),
    restoreSelection,
    apply,
    current,
  };
}

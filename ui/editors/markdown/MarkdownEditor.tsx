import { useRef } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';
import { buildEmptyMarkdownTable } from './markdownTables';
import { MarkdownToolbar } from './MarkdownToolbar';
import {
  DISPLAY_FORMULA_BLOCK,
  FORMULA_PLACEHOLDER,
  PLACEHOLDERS,
  bulletPrefix,
  insertCodeBlock,
  numberedPrefix,
  quotePrefix,
} from './textCommands';
import { useEditorShortcuts } from './useEditorShortcuts';
import { useTextareaCommands } from './useTextareaCommands';
import { useUndoHistory } from './useUndoHistory';

export interface CustomWrapAction {
  title: string;
  label: string;
  prefix: string;
  suffix: string;
  placeholder: string;
}

export interface MarkdownEditorProps {
  value: string;
  onChange: (text: string) => void;
  rows?: number;
  placeholder?: string;
  className?: string;
  autoFocus?: boolean;
  customWrapAction?: CustomWrapAction;
  /** Names the text area for assistive technology when no visible label wraps it. */
  'aria-label'?: string;
  id?: string;
}

export function MarkdownEditor({
  value,
  onChange,
  rows = 6,
  placeholder,
  className,
  autoFocus = false,
  customWrapAction,
  'aria-label': ariaLabel,
  id,
}: MarkdownEditorProps) {
  const textareaRef = useRef<HTMLTextAreaElement>(null);
  const history = useUndoHistory(value, onChange);
  const commands = useTextareaCommands(textareaRef, history.commitCommand);
  const shortcuts = useEditorShortcuts(history, commands);

  const runCodeCommand = () => {
    const state = commands.current();
    if (state) commands.apply(insertCodeBlock(state));
  };

  return (
    <div
      className={mergeClassNames(
        'overflow-visible rounded-lg border border-input bg-background focus-within:border-ring focus-within:ring-[3px] focus-within:ring-ring/20',
        className,
      )}
    >
      <MarkdownToolbar
        canUndo={history.canUndo}
        canRedo={history.canRedo}
        onUndo={shortcuts.undoWithSelection}
        onRedo={shortcuts.redoWithSelection}
        onBold={() => commands.wrapSelection('**', '**', PLACEHOLDERS.bold)}
        onItalic={() => commands.wrapSelection('*', '*', PLACEHOLDERS.italic)}
        onStrike={() => commands.wrapSelection('~~', '~~', PLACEHOLDERS.strike)}
        onHeading={commands.insertHeading}
        onBulletList={() => commands.prefixLines(bulletPrefix)}
        onOrderedList={() => commands.prefixLines(numberedPrefix)}
        onQuote={() => commands.prefixLines(quotePrefix)}
        onCode={runCodeCommand}
        onLink={commands.insertLink}
        onInlineFormula={() => commands.wrapSelection('$', '$', FORMULA_PLACEHOLDER)}
        onDisplayFormula={() => commands.insertBlock(DISPLAY_FORMULA_BLOCK)}
        customAction={
          customWrapAction && {
            title: customWrapAction.title,
            label: customWrapAction.label,
            onRun: () => commands.wrapSelection(customWrapAction.prefix, customWrapAction.suffix, customWrapAction.placeholder),
          }
        }
        onTable={(tableRows, columns) => commands.insertBlock(buildEmptyMarkdownTable(tableRows, columns))}
      />
      <textarea
        ref={textareaRef}
        id={id}
        aria-label={ariaLabel}
        value={value}
        rows={rows}
        placeholder={placeholder}
        autoFocus={autoFocus}
        spellCheck
        onChange={(event) => history.commitTyping(event.target.value)}
        onKeyDown={shortcuts.handleKeyDown}
        onPaste={shortcuts.handlePaste}
        className="block w-full resize-y rounded-b-lg bg-transparent px-3 py-2 font-mono text-sm leading-relaxed outline-none placeholder:font-sans placeholder:text-muted-foreground"
      />
    </div>
  );
}

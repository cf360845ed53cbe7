import { looksLikeMarkdownTable, tabSeparatedToMarkdown } from './markdownTables';
import { fillCodeBlock, insertBlock, type TextSelection } from './textCommands';

export interface ClipboardTexts {
  plain: string;
  /** The clipboard HTML's first table as markdown, when it holds one that converts. */
  htmlTable: string | null;
}

/** The text after a paste, or null to let the text area paste as usual. */
export function planPaste(state: TextSelection, clipboard: ClipboardTexts): TextSelection | null {
  const filled = fillCodeBlock(state, clipboard.plain);
  if (filled) return filled;
  if (clipboard.htmlTable !== null) return insertBlock(state, clipboard.htmlTable);
  if (looksLikeMarkdownTable(clipboard.plain)) return null;
  const table = tabSeparatedToMarkdown(clipboard.plain);
  return table === null ? null : insertBlock(state, table);
}

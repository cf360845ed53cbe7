/** A text area's text with its selection; every command maps one to the next. */
export interface TextSelection {
  value: string;
  selectionStart: number;
  selectionEnd: number;
}

export const LINK_TARGET_PLACEHOLDER = 'https://';
export const FORMULA_PLACEHOLDER = 'E = mc^2';
export const DISPLAY_FORMULA_BLOCK = `$$\n${FORMULA_PLACEHOLDER}\n$$`;
export const CODE_PLACEHOLDER = 'code';
export const CODE_PREFIX = '\n\n```\n';
export const CODE_SUFFIX = '\n```\n\n';

// The same in both languages.
export const PLACEHOLDERS = {
  bold: 'Fetter Text',
  italic: 'Kursiver Text',
  strike: 'Text',
  lines: 'Text',
  code: CODE_PLACEHOLDER,
  link: 'Linktext',
} as const;

function ordered({ value, selectionStart, selectionEnd }: TextSelection) {
  const start = Math.max(0, Math.min(selectionStart, selectionEnd, value.length));
  const end = Math.min(value.length, Math.max(selectionStart, selectionEnd));
  return { before: value.slice(0, start), selected: value.slice(start, end), after: value.slice(end) };
}

/** The selection (or the placeholder) between prefix and suffix, and still selected afterwards. */
export function wrapSelection(state: TextSelection, prefix: string, suffix: string, placeholder: string): TextSelection {
  const { before, selected, after } = ordered(state);
  const inner = selected === '' ? placeholder : selected;
  const innerStart = before.length + prefix.length;
  return {
    value: before + prefix + inner + suffix + after,
    selectionStart: innerStart,
    selectionEnd: innerStart + inner.length,
  };
}

/** Prefixes every line of the selection (or of the placeholder); the caret follows the insertion. */
export function prefixLines(
  state: TextSelection,
  prefixOf: (lineIndex: number) => string,
  placeholder: string = PLACEHOLDERS.lines,
): TextSelection {
  const { before, selected, after } = ordered(state);
  const source = selected === '' ? placeholder : selected;
  const inserted = source
    .split('\n')
    .map((line, index) => prefixOf(index) + line)
    .join('\n');
  const caret = before.length + inserted.length;
  return { value: before + inserted + after, selectionStart: caret, selectionEnd: caret };
}

export const headingPrefix = () => '## ';
export const bulletPrefix = () => '- ';
export const quotePrefix = () => '> ';
export const numberedPrefix = (lineIndex: number) => `${lineIndex + 1}. `;

/** A block stands apart from the text around it by a blank line. */
export function insertBlock(state: TextSelection, block: string): TextSelection {
  const { before, after } = ordered(state);
  const leading = before !== '' && !before.endsWith('\n') ? '\n\n' : '';
  const trailing = after !== '' && !after.startsWith('\n') ? '\n\n' : '';
  const head = before + leading + block + trailing;
  return { value: head + after, selectionStart: head.length, selectionEnd: head.length };
}

/** The link text is kept; the placeholder target is selected so that typing replaces it. */
export function insertLink(state: TextSelection): TextSelection {
  const { before, selected, after } = ordered(state);
  const text = selected === '' ? PLACEHOLDERS.link : selected;
  const head = `${before}[${text}](`;
  return {
    value: `${head}${LINK_TARGET_PLACEHOLDER})${after}`,
    selectionStart: head.length,
    selectionEnd: head.length + LINK_TARGET_PLACEHOLDER.length,
  };
}

export function insertHeading(state: TextSelection): TextSelection {
  return prefixLines(state, headingPrefix);
}

export function insertCodeBlock(state: TextSelection): TextSelection {
  return wrapSelection(state, CODE_PREFIX, CODE_SUFFIX, CODE_PLACEHOLDER);
}

const FENCE = '```';

/**
 * Right after the code command the placeholder "code" sits selected inside an empty fence; pasting
 * a fenced block there replaces the whole fence instead of nesting one in the other.
 */
export function fillCodeBlock(state: TextSelection, pastedText: string): TextSelection | null {
  const pasted = pastedText.trim();
  if (!pasted.startsWith(FENCE)) return null;
  const { before, selected, after } = ordered(state);
  if (selected !== CODE_PLACEHOLDER) return null;
  if (!before.endsWith(`${FENCE}\n`) || !after.startsWith(`\n${FENCE}`)) return null;
  const head = before.slice(0, before.length - FENCE.length - 1) + pasted;
  return {
    value: head + after.slice(FENCE.length + 1),
    selectionStart: head.length,
    selectionEnd: head.length,
  };
}

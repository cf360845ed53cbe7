// What a card text may hold to be drawn as markdown. The parser's work grows faster than the text with
// deep nesting and long runs of unmatched delimiters, and deep nesting overflows the stack of the
// renderers after it; a text beyond any of these bounds is shown as plain text instead. The bounds lie far
// above what a card written by hand holds.
export const MARKDOWN_BUDGET = {
  // Characters of the whole text.
  length: 20_000,
  // Lines of the whole text: each list item, table row and code line is an element of its own.
  lines: 400,
  // Block quotes and list levels on one line, with every two columns of indentation counted as a level.
  nesting: 16,
  // Emphasis, strikethrough, link, brace and table cell delimiters outside code fences (and inside formula fences).
  delimiters: 400,
  // Dollar signs outside code fences: each pair is a formula to typeset.
  formulaMarks: 60,
} as const;

const FENCE = /^ {0,3}(`{3,}|~{3,})[ \t]*(\S*)/;
const LIST_MARKER = /^(?:[-+*]|\d{1,9}[.)])(?=[ \t]|$)/;
const DELIMITERS = new Set(['*', '_', '~', '[', ']', '{', '}', '|']);

// Container levels that open at the start of a line: quote marks, list markers, and indentation.
function lineNesting(line: string): number {
  let levels = 0;
  let columns = 0;
  let position = 0;
  for (;;) {
    const char = line[position];
    if (char === ' ') {
      columns += 1;
      position += 1;
    } else if (char === '\t') {
      columns += 4;
      position += 1;
    } else if (char === '>') {
      levels += 1;
      position += 1;
    } else {
      const marker = LIST_MARKER.exec(line.slice(position, position + 11));
      if (marker === null) break;
      levels += 1;
      position += marker[0].length;
    }
  }
  return levels + Math.floor(columns / 2);
}

interface OpenFence {
  mark: string;
  length: number;
  // A formula fence is typeset, so its text counts like text outside code.
  formula: boolean;
}

function closesFence(line: string, fence: OpenFence): boolean {
  const match = FENCE.exec(line);
  return match !== null && match[1][0] === fence.mark && match[1].length >= fence.length && line.trim() === match[1];
}

interface Counts {
  delimiters: number;
  formulaMarks: number;
}

function countMarks(line: string, counts: Counts): void {
  for (const char of line) {
    if (DELIMITERS.has(char)) counts.delimiters += 1;
    else if (char === '$') counts.formulaMarks += 1;
  }
}

/** True when the text is drawn as markdown within the budget; false when it is to be shown as plain text. */
export function fitsMarkdownBudget(text: string): boolean {
  if (text.length > MARKDOWN_BUDGET.length) return false;
  const lines = text.split('\n');
  if (lines.length > MARKDOWN_BUDGET.lines) return false;
  const counts: Counts = { delimiters: 0, formulaMarks: 0 };
  let fence: OpenFence | null = null;
  for (const line of lines) {
    if (fence !== null) {
      if (closesFence(line, fence)) fence = null;
      else if (fence.formula) countMarks(line, counts);
    } else {
      const opened = FENCE.exec(line);
      if (opened !== null) {
        fence = { mark: opened[1][0], length: opened[1].length, formula: opened[2].toLowerCase() === 'math' };
        continue;
      }
      if (lineNesting(line) > MARKDOWN_BUDGET.nesting) return false;
      countMarks(line, counts);
    }
    if (counts.delimiters > MARKDOWN_BUDGET.delimiters || counts.formulaMarks > MARKDOWN_BUDGET.formulaMarks) return false;
  }
  return true;
}

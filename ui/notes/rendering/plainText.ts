// One-line previews of card text for the learning-item list.
import { fitsMarkdownBudget, MARKDOWN_BUDGET } from './markdownBudget';

export const SUPERSCRIPT_CHARS: Readonly<Record<string, string>> = Object.freeze({
  '0': '⁰',
  '1': '¹',
  '2': '²',
  '3': '³',
  '4': '⁴',
  '5': '⁵',
  '6': '⁶',
  '7': '⁷',
  '8': '⁸',
  '9': '⁹',
  '+': '⁺',
  '-': '⁻',
  '=': '⁼',
});

export const LATEX_SYMBOLS: Readonly<Record<string, string>> = Object.freeze({
  alpha: 'α',
  beta: 'β',
  gamma: 'γ',
  delta: 'δ',
  epsilon: 'ε',
  theta: 'θ',
  lambda: 'λ',
  mu: 'μ',
  pi: 'π',
  rho: 'ρ',
  sigma: 'σ',
  tau: 'τ',
  phi: 'φ',
  omega: 'ω',
  Gamma: 'Γ',
  Delta: 'Δ',
  Theta: 'Θ',
  Lambda: 'Λ',
  Pi: 'Π',
  Sigma: 'Σ',
  Phi: 'Φ',
  Omega: 'Ω',
  pm: '±',
  times: '×',
  cdot: '·',
  div: '÷',
  neq: '≠',
  le: '≤',
  leq: '≤',
  ge: '≥',
  geq: '≥',
  approx: '≈',
  infty: '∞',
  sum: '∑',
  prod: '∏',
  int: '∫',
  degree: '°',
});

export function toSuperscript(text: string): string {
  return Array.from(text, (char) => (Object.hasOwn(SUPERSCRIPT_CHARS, char) ? SUPERSCRIPT_CHARS[char] : char)).join('');
}

function repeatReplace(text: string, pattern: RegExp, replacer: (...groups: string[]) => string, passes: number): string {
  let result = text;
  for (let pass = 0; pass < passes; pass += 1)
    result = result.replace(pattern, (_match, ...groups: string[]) => replacer(...groups));
  return result;
}

export function latexToPlainText(text: string): string {
  let result = text.trim();
  result = repeatReplace(result, /\\sqrt\{([^{}]*)\}/g, (argument) => `√(${argument})`, 4);
  result = repeatReplace(result, /\\frac\{([^{}]*)\}\{([^{}]*)\}/g, (top, bottom) => `${top} / ${bottom}`, 4);
  result = result.replace(/\\([a-zA-Z]+)/g, (_match, name: string) =>
    Object.hasOwn(LATEX_SYMBOLS, name) ? LATEX_SYMBOLS[name] : name,
  );
  result = result.replace(/\^(?:\{([0-9+\-=]+)\}|(\d+))/g, (_match, braced?: string, plain?: string) =>
    toSuperscript(braced ?? plain ?? ''),
  );
  result = result.replace(/_\{([^{}]*)\}/g, (_match, argument: string) => `_${argument}`);
  result = result.replace(/[{}]/g, '');
  return result.replace(/\\[,;]/g, ' ').replace(/\\!/g, '');
}

const formula = (_match: string, body: string) => ` ${latexToPlainText(body)} `;

const oneLine = (text: string) => text.replace(/\s+/g, ' ').trim();

// A one-line preview never shows more than this; the rest of a long text is neither scanned nor laid out.
export const PREVIEW_LENGTH = 1000;

/** The text's first `length` characters, never ending inside a surrogate pair. */
export function leadingPart(text: string, length: number): string {
  if (text.length <= length) return text;
  const last = text.charCodeAt(length - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? length - 1 : length);
}

// The link patterns below scan ahead from every opening bracket, also inside code fences.
function fitsPreviewBudget(text: string): boolean {
  if (!fitsMarkdownBudget(text)) return false;
  let brackets = 0;
  for (const char of text) if (char === '[' && ++brackets > MARKDOWN_BUDGET.delimiters) return false;
  return true;
}

export function markdownToPlainText(text: string): string {
  if (text.trim() === '') return '';
  // Shown as plain text in the card, and as it stands here: the patterns below backtrack for seconds on such texts.
  if (!fitsPreviewBudget(text)) return oneLine(leadingPart(text, PREVIEW_LENGTH + 1)).slice(0, PREVIEW_LENGTH);
  let result = text.replace(/\{\{[cC]\d+::([^}:]*)(?:::[^}]*)?\}\}/g, (_match, answer: string) => answer);
  result = result.replace(/\$\$([\s\S]+?)\$\$/g, formula).replace(/\$([^$\n]+)\$/g, formula);
  result = result
    .replace(/!\[([^\]]*)\]\([^)]*\)/g, (_match, alt: string) => alt)
    .replace(/\[([^\]]*)\]\([^)]*\)/g, (_match, label: string) => label);
  // Each run of blanks has one way to match, so a line of many blanks costs no backtracking.
  result = result
    .replace(/^[ \t]*(?:\|[ \t]*)?:?-{3,}:?[ \t]*(?:\|[ \t]*:?-{3,}:?[ \t]*)*(?:\|[ \t]*)?$/gm, ' ')
    .replace(/\|/g, ' · ');
  result = result
    .replace(/^ {0,3}#{1,6}\s+/gm, '')
    .replace(/^> ?/gm, '')
    .replace(/^[-+*]\s+/gm, '')
    .replace(/^\d+\.\s+/gm, '');
  result = result
    .replace(/\*\*(.+?)\*\*/g, (_match, inner: string) => inner)
    .replace(/__(.+?)__/g, (_match, inner: string) => inner)
    .replace(/~~(.+?)~~/g, (_match, inner: string) => inner)
    .replace(/`([^`]+)`/g, (_match, inner: string) => inner)
    .replace(/[*_]/g, '');
  return oneLine(result.replace(/<[^>]*>/g, ' '));
}

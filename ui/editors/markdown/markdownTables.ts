export const TABLE_MIN_ROWS = 1;
export const TABLE_MAX_ROWS = 20;
export const TABLE_MIN_COLUMNS = 2;
export const TABLE_MAX_COLUMNS = 10;
export const TABLE_DEFAULT_SIZE = 3;

// The header placeholder is the same in both languages.
const HEADER_PREFIX = 'Spalte ';

function clampCount(value: number, min: number, max: number): number {
  const whole = Number.isFinite(value) ? Math.trunc(value) : 0;
  return Math.min(max, Math.max(min, whole));
}

function tableLine(cells: readonly string[]): string {
  return `| ${cells.join(' | ')} |`;
}

function separatorLine(columns: number): string {
  return tableLine(Array.from({ length: columns }, () => '---'));
}

/** An emptied number input arrives as 0 or NaN and is clamped like any other count. */
export function buildEmptyMarkdownTable(rows: number, columns: number): string {
  const rowCount = clampCount(rows, TABLE_MIN_ROWS, TABLE_MAX_ROWS);
  const columnCount = clampCount(columns, TABLE_MIN_COLUMNS, TABLE_MAX_COLUMNS);
  const header = tableLine(Array.from({ length: columnCount }, (_, index) => `${HEADER_PREFIX}${index + 1}`));
  const body = Array.from({ length: rowCount }, () => tableLine(Array.from({ length: columnCount }, () => '')));
  return [header, separatorLine(columnCount), ...body].join('\n');
}

export function normalizeTableCell(cell: string): string {
  return cell.replace(/\s+/g, ' ').trim().replaceAll('|', '\\|');
}

/** Nothing when there is no row or the first row has fewer than two cells. */
export function rowsToMarkdownTable(rows: readonly (readonly string[])[]): string | null {
  if (rows.length === 0 || rows[0].length < 2) return null;
  const columns = Math.max(...rows.map((row) => row.length));
  const padded = rows.map((row) => Array.from({ length: columns }, (_, index) => normalizeTableCell(row[index] ?? '')));
  const [header, ...body] = padded;
  return [tableLine(header), separatorLine(columns), ...body.map(tableLine)].join('\n');
}

/** Cells copied from a spreadsheet: at least two lines, one of them holding a tab. */
export function tabSeparatedToMarkdown(text: string): string | null {
  const lines = text
    .replaceAll('\r\n', '\n')
    .split('\n')
    .filter((line) => line.trim() !== '');
  if (lines.length < 2 || !lines.some((line) => line.includes('\t'))) return null;
  return rowsToMarkdownTable(lines.map((line) => line.split('\t')));
}

const TABLE_ROW_LINE = /^[^\n]*\|[^\n]*\|/m;
const TABLE_SEPARATOR = /\|\s*:?-{3,}/;

export function looksLikeMarkdownTable(text: string): boolean {
  return TABLE_ROW_LINE.test(text) && TABLE_SEPARATOR.test(text);
}

import { rowsToMarkdownTable } from './markdownTables';

/**
 * Clipboard HTML is parsed into an inert document and only its cell texts are read, so nothing in
 * it can run or load.
 */
export function htmlTableToMarkdown(html: string): string | null {
  const document = new DOMParser().parseFromString(html, 'text/html');
  const table = document.querySelector('table');
  if (!table) return null;
  // The table's own rows and cells: a table nested in a cell stays that cell's text.
  const rows = Array.from(table.rows)
    .map((row) => Array.from(row.cells).map((cell) => cell.textContent ?? ''))
    .filter((cells) => cells.length > 0);
  return rowsToMarkdownTable(rows);
}

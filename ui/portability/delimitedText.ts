import { ImportExportError } from './importExportError';

export type Delimiter = '\t' | ';' | ',';

const DELIMITER_CANDIDATES: readonly Delimiter[] = ['\t', ';', ','];
const QUOTE = '"';

/** Every double quote toggles the quoted state, doubled ones included. */
export function countDelimiterOutsideQuotes(line: string, delimiter: string): number {
  let quoted = false;
  let count = 0;
  for (const character of line) {
    if (character === QUOTE) quoted = !quoted;
    else if (!quoted && character === delimiter) count += 1;
  }
  return count;
}

/**
 * The first line that is not blank: blank lines are dropped as rows whatever the delimiter, so the
 * header's line tells it. Only a line feed ends a line here; a lone carriage return stays part of it.
 */
function headerLine(text: string): string {
  for (const line of text.split('\n')) {
    if (line.trim() !== '') return line.endsWith('\r') ? line.slice(0, -1) : line;
  }
  return '';
}

/** The candidate seen most often outside quotes in the header's line; a tie keeps the earlier one. */
export function detectDelimiter(text: string): Delimiter {
  const line = headerLine(text);
  let best: Delimiter = '\t';
  let bestCount = 0;
  for (const candidate of DELIMITER_CANDIDATES) {
    const count = countDelimiterOutsideQuotes(line, candidate);
    if (count > bestCount) {
      best = candidate;
      bestCount = count;
    }
  }
  return best;
}

function isBlankRow(row: readonly string[]): boolean {
  return row.every((cell) => cell.trim() === '');
}

/** Rows of cells; blank rows are dropped wherever they stand. Fails with "csv-unclosed-quote". */
export function parseDelimitedRows(text: string, delimiter: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;

  const endCell = () => {
    row.push(cell);
    cell = '';
  };
  const endRow = () => {
    endCell();
    rows.push(row);
    row = [];
  };

  for (let index = 0; index < text.length; index += 1) {
    const character = text[index];
    if (quoted) {
      if (character !== QUOTE) cell += character;
      else if (text[index + 1] === QUOTE) {
        cell += QUOTE;
        index += 1;
      } else quoted = false;
    } else if (character === QUOTE) quoted = true;
    else if (character === delimiter) endCell();
    else if (character === '\r') {
      if (text[index + 1] === '\n') index += 1;
      endRow();
    } else if (character === '\n') endRow();
    else cell += character;
  }

  if (quoted) throw new ImportExportError('csv-unclosed-quote');
  if (cell !== '' || row.length > 0) endRow();
  return rows.filter((candidate) => !isBlankRow(candidate));
}

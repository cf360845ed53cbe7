import { CARD_CSV_COLUMNS, CARD_CSV_COLUMN_ORDER, type CardCsvColumn as Column } from './cardCsvColumns';
import type { CardTransferRecord, ImportIssue, TransferCardType } from './cardTransfer';
import { MAX_CARD_TEXT_BYTES, MAX_VALUE_BYTES, fitsOneValue } from '../data/valueLength';
import { detectDelimiter, parseDelimitedRows } from './delimitedText';
import { ImportExportError } from './importExportError';

type ColumnIndexes = Record<Column, number>;

const BYTE_ORDER_MARK = '\uFEFF';
const DECIMAL_NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;
const HEXADECIMAL_NUMBER = /^0x[0-9a-f]+$/i;
// Room for the keys and flags a note's content adds around the card's texts.
const NOTE_KEYS_RESERVE = 1024;

export function normalizeHeaderName(cell: string): string {
  return cell.trim().toLowerCase();
}

/** The first header cell equal to any of the names, or -1. */
export function findColumnIndex(headerCells: readonly string[], ...names: string[]): number {
  return headerCells.findIndex((cell) => names.includes(cell));
}

export function parseAcceptedAnswers(cell: string): string[] {
  return cell
    .split('|')
    .map((answer) => answer.trim())
    .filter((answer) => answer !== '');
}

export function parseBooleanCell(cell: string): boolean {
  return ['true', '1', 'yes'].includes(cell.trim().toLowerCase());
}

/** A whole number of at least 0, else null. */
export function parseOrderCell(cell: string): number | null {
  const text = cell.trim();
  if (!DECIMAL_NUMBER.test(text) && !HEXADECIMAL_NUMBER.test(text)) return null;
  const value = Number(text);
  return Number.isInteger(value) && value >= 0 ? value + 0 : null;
}

function findColumns(header: readonly string[]): ColumnIndexes {
  const cells = header.map(normalizeHeaderName);
  const indexes = {} as ColumnIndexes;
  for (const column of CARD_CSV_COLUMN_ORDER) {
    indexes[column] = findColumnIndex(cells, ...CARD_CSV_COLUMNS[column]);
  }
  return indexes;
}

type RowCheck = { issue: Omit<ImportIssue, 'row'> } | { type: TransferCardType };

function checkRow(deck: string, front: string, back: string, type: string): RowCheck {
  if (deck === '') return { issue: { code: 'missing-deck' } };
  if (front === '') return { issue: { code: 'missing-front' } };
  if (back === '') return { issue: { code: 'missing-back' } };
  if (type === '' || type === 'basic') return { type: 'basic' };
  if (type === 'typed-recall') return { type: 'typed-recall' };
  return { issue: { code: 'unsupported-card-type', value: type } };
}

type RowResult = { issue: ImportIssue } | { record: CardTransferRecord };

/**
 * Whether every value the row becomes fits one value of the host's database, so the deck can be read
 * back: each name on its own, and the card's texts together, as its note keeps them in one JSON text.
 */
function storable(limit: number, names: string[], texts: (string | string[])[]): boolean {
  if (!names.every((name) => fitsOneValue(name, limit))) return false;
  if (!texts.every((text) => typeof text !== 'string' || fitsOneValue(text, Math.min(limit, MAX_CARD_TEXT_BYTES)))) return false;
  return fitsOneValue(JSON.stringify(texts), limit - NOTE_KEYS_RESERVE);
}

function readRow(row: readonly string[], columns: ColumnIndexes, rowNumber: number, limit: number): RowResult {
  const cell = (column: Column) => (columns[column] === -1 ? '' : (row[columns[column]] ?? ''));
  const has = (column: Column) => columns[column] !== -1;
  const deck = cell('deck').trim();
  const front = cell('front').trim();
  const back = cell('back').trim();
  const check = checkRow(deck, front, back, has('type') ? cell('type').trim().toLowerCase() : 'basic');
  if ('issue' in check) return { issue: { row: rowNumber, ...check.issue } };

  const subjectArea = cell('subjectArea').trim();
  const acceptedAnswers = parseAcceptedAnswers(cell('acceptedAnswers'));
  if (!storable(limit, [deck, cell('deckDescription').trim(), subjectArea], [front, back, acceptedAnswers])) {
    return { issue: { row: rowNumber, code: 'text-too-long' } };
  }
  const record: CardTransferRecord = {
    deck,
    ...(has('deckDescription') && { deckDescription: cell('deckDescription').trim() }),
    ...(has('subjectArea') && { subjectArea: subjectArea === '' ? null : subjectArea }),
    ...(has('subjectAreaOrder') && { subjectAreaOrder: parseOrderCell(cell('subjectAreaOrder')) }),
    ...(has('deckOrder') && { deckOrder: parseOrderCell(cell('deckOrder')) }),
    type: check.type,
    front,
    back,
    acceptedAnswers,
    caseSensitive: parseBooleanCell(cell('caseSensitive')),
  };
  return { record };
}

/**
 * Every valid row as a record and every other row as one issue; only the file as a whole can fail.
 * `maxValueBytes`: the longest value the database takes (smaller in tests, to reach it cheaply).
 */
export function parseCardImport(
  text: string,
  maxValueBytes = MAX_VALUE_BYTES,
): { records: CardTransferRecord[]; issues: ImportIssue[] } {
  const content = text.startsWith(BYTE_ORDER_MARK) ? text.slice(1) : text;
  const rows = parseDelimitedRows(content, detectDelimiter(content));
  if (rows.length === 0) throw new ImportExportError('empty-file');

  const columns = findColumns(rows[0]);
  if (columns.deck === -1 || columns.front === -1 || columns.back === -1) {
    throw new ImportExportError('missing-columns');
  }

  const records: CardTransferRecord[] = [];
  const issues: ImportIssue[] = [];
  for (let index = 1; index < rows.length; index += 1) {
    const result = readRow(rows[index], columns, index + 1, maxValueBytes);
    if ('issue' in result) issues.push(result.issue);
    else records.push(result.record);
  }
  return { records, issues };
}

/** Distinct deck names, compared trimmed and lower-cased without regard to locale. */
export function countDistinctDecks(records: readonly CardTransferRecord[]): number {
  return new Set(records.map((record) => record.deck.trim().toLowerCase())).size;
}

import { CARD_CSV_COLUMNS, CARD_CSV_COLUMN_ORDER, type CardCsvColumn } from './cardCsvColumns';
import type { CardTransferRecord } from './cardTransfer';

export const CARD_CSV_HEADER = CARD_CSV_COLUMN_ORDER.map((column) => CARD_CSV_COLUMNS[column][0]);

function orderText(order: number | null | undefined): string {
  return order === null || order === undefined ? '' : String(order);
}

function recordFields(record: CardTransferRecord): string[] {
  const fields: Record<CardCsvColumn, string> = {
    subjectArea: record.subjectArea ?? '',
    subjectAreaOrder: orderText(record.subjectAreaOrder),
    deck: record.deck,
    deckDescription: record.deckDescription ?? '',
    deckOrder: orderText(record.deckOrder),
    type: record.type,
    front: record.front,
    back: record.back,
    acceptedAnswers: record.acceptedAnswers.join('|'),
    caseSensitive: record.caseSensitive ? 'true' : 'false',
  };
  return CARD_CSV_COLUMN_ORDER.map((column) => fields[column]);
}

function quoteField(text: string): string {
  return `"${text.replaceAll('"', '""')}"`;
}

/** Every field quoted, ";" between fields, CRLF between lines, nothing after the last line. */
export function buildCardCsv(records: readonly CardTransferRecord[]): string {
  const lines = [CARD_CSV_HEADER, ...records.map(recordFields)];
  return lines.map((fields) => fields.map(quoteField).join(';')).join('\r\n');
}

import type { CardTransferRecord } from './cardTransfer';

export const CARD_CSV_HEADER = [
  'subject_area',
  'subject_area_order',
  'deck',
  'deck_description',
  'deck_order',
  'type',
  'front',
  'back',
  'accepted_answers',
  'case_sensitive',
] as const;

function orderText(order: number | null | undefined): string {
  return order === null || order === undefined ? '' : String(order);
}

function recordFields(record: CardTransferRecord): string[] {
  return [
    record.subjectArea ?? '',
    orderText(record.subjectAreaOrder),
    record.deck,
    record.deckDescription ?? '',
    orderText(record.deckOrder),
    record.type,
    record.front,
    record.back,
    record.acceptedAnswers.join('|'),
    record.caseSensitive ? 'true' : 'false',
  ];
}

function quoteField(text: string): string {
  return `"${text.replaceAll('"', '""')}"`;
}

/** Every field quoted, ";" between fields, CRLF between lines, nothing after the last line. */
export function buildCardCsv(records: readonly CardTransferRecord[]): string {
  const lines = [CARD_CSV_HEADER, ...records.map(recordFields)];
  return lines.map((fields) => fields.map(quoteField).join(';')).join('\r\n');
}

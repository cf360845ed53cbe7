export type TransferCardType = 'basic' | 'typed-recall';

/** One card of a CSV or TSV file; the optional members are absent when the file has no such column. */
export interface CardTransferRecord {
  deck: string;
  deckDescription?: string;
  subjectArea?: string | null;
  subjectAreaOrder?: number | null;
  deckOrder?: number | null;
  type: TransferCardType;
  front: string;
  back: string;
  acceptedAnswers: string[];
  caseSensitive: boolean;
}

export type ImportIssueCode = 'missing-deck' | 'missing-front' | 'missing-back' | 'unsupported-card-type' | 'text-too-long';

export interface ImportIssue {
  /** The header is row 1; blank rows are not counted. */
  row: number;
  code: ImportIssueCode;
  /** Only for "unsupported-card-type": the lower-cased type. */
  value?: string;
}

export interface CardImportDocument {
  sourceName: string;
  records: CardTransferRecord[];
  issues: ImportIssue[];
  deckCount: number;
}

export interface CardImportResult {
  importedCards: number;
  createdDecks: number;
}

export type ExportScope = { kind: 'all' } | { kind: 'deck'; deckId: string; deckName: string };

export type ExportFormat = 'csv' | 'backup';

export interface ExportRequest {
  format: ExportFormat;
  scope: ExportScope;
}

/** The text after the last "/" or "\" of a path. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

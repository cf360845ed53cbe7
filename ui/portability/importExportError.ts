export type ImportExportErrorCode =
  'csv-unclosed-quote' | 'empty-file' | 'missing-columns' | 'invalid-rows' | 'no-importable-cards' | 'no-export-cards';

// The code doubles as the message so that a logged error still says what went wrong.
export class ImportExportError extends Error {
  readonly code: ImportExportErrorCode;

  constructor(code: ImportExportErrorCode) {
    super(code);
    this.name = 'ImportExportError';
    this.code = code;
  }
}

export function isImportExportError(value: unknown): value is ImportExportError {
  return value instanceof ImportExportError;
}

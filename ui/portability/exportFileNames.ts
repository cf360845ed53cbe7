import type { ExportRequest } from './cardTransfer';

// Characters no file system of ours accepts in a name, plus the control characters.
// eslint-disable-next-line no-control-regex -- control characters are what it removes
const FORBIDDEN_CHARACTERS = /[<>:/\\|?*"\u0000-\u001F]/g;

export function sanitizeFileNamePart(name: string): string {
  const part = name
    .trim()
    .replace(FORBIDDEN_CHARACTERS, '-')
    .replace(/\s+/g, '-')
    .replace(/-+/g, '-')
    .replace(/^[-.]+|[-.]+$/g, '');
  return part === '' ? 'deck' : part;
}

export function exportScopeSlug(request: ExportRequest): string {
  return request.scope.kind === 'all' ? 'all-decks' : sanitizeFileNamePart(request.scope.deckName);
}

export function exportDeckId(request: ExportRequest): string | undefined {
  return request.scope.kind === 'deck' ? request.scope.deckId : undefined;
}

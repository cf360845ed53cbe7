export type ImportExportMode = 'full' | 'import-only';

export const OPEN_IMPORT_EXPORT_EVENT = 'tavori-learn:open-import-export';

export interface OpenImportExportDetail {
  mode: ImportExportMode;
}

export function requestImportExport(mode: ImportExportMode): void {
  window.dispatchEvent(new CustomEvent<OpenImportExportDetail>(OPEN_IMPORT_EXPORT_EVENT, { detail: { mode } }));
}

export function openImportExport(): void {
  requestImportExport('full');
}

export function openImportOnly(): void {
  requestImportExport('import-only');
}

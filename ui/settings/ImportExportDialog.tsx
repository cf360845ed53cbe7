export function ImportExportDialog() {
  return null;
}

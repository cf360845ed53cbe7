// Spreadsheet programs on German systems save CSV in Windows-1252; any byte sequence that is not
// UTF-8 is read that way instead of turning every umlaut into U+FFFD.
const UTF8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const WINDOWS_1252 = new TextDecoder('windows-1252');

/** The text of an import file: UTF-8 when the bytes are valid UTF-8 (a leading BOM is kept), else Windows-1252. */
export function decodeImportFileText(bytes: Uint8Array): string {
  try {
    return UTF8.decode(bytes);
  } catch {
    return WINDOWS_1252.decode(bytes);
  }
}

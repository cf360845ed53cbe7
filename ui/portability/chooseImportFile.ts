import { dialog, fs } from '../platform';
import { countDistinctDecks, parseCardImport } from './cardImportParser';
import { fileNameOf, type CardImportDocument } from './cardTransfer';

const IMPORT_FILTER = { name: 'CSV / TSV', extensions: ['csv', 'tsv', 'txt'] };

// Bytes that are not UTF-8 become U+FFFD rather than failing the whole file.
async function readUtf8Text(path: string): Promise<string> {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(await fs.readFile(path));
}

/** The parsed file the user picked, or null when the dialog was cancelled. */
export async function chooseImportFile(title: string): Promise<CardImportDocument | null> {
  const picked = await dialog.open({ title, directory: false, multiple: false, filters: [IMPORT_FILTER] });
  if (typeof picked !== 'string') return null;
  const { records, issues } = parseCardImport(await readUtf8Text(picked));
  return { sourceName: fileNameOf(picked), records, issues, deckCount: countDistinctDecks(records) };
}

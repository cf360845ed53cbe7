import { dialog, fs } from '../platform';
import { countDistinctDecks, parseCardImport } from './cardImportParser';
import { fileNameOf, type CardImportDocument } from './cardTransfer';
import { decodeImportFileText } from './importFileText';

const IMPORT_FILTER = { name: 'CSV / TSV', extensions: ['csv', 'tsv', 'txt'] };

/** The parsed file the user picked, or null when the dialog was cancelled. */
export async function chooseImportFile(title: string): Promise<CardImportDocument | null> {
  const picked = await dialog.open({ title, directory: false, multiple: false, filters: [IMPORT_FILTER] });
  if (typeof picked !== 'string') return null;
  const { records, issues } = parseCardImport(decodeImportFileText(await fs.readFile(picked)));
  return { sourceName: fileNameOf(picked), records, issues, deckCount: countDistinctDecks(records) };
}

import { getDatabase, type SqlValue } from '../data/database';
import { parseNoteContent } from '../notes/content/parseNoteContent';
import { dialog, fs } from '../platform';
import { getTypedRecallAnswers } from '../notes/rendering/typedRecallAnswers';
import { buildCardCsv } from './cardCsvWriter';
import type { CardTransferRecord, ExportRequest } from './cardTransfer';
import { exportDeckId, exportScopeSlug } from './exportFileNames';
import { ImportExportError } from './importExportError';

interface ExportRow {
  front: string;
  back: string;
  deck_name: string;
  deck_description: string;
  deck_order: unknown;
  area_name: string | null;
  area_order: unknown;
  note_type: string | null;
  /** Only typed recall reads its note; the others' notes are not sent. */
  content_json: string | null;
}

const EXPORT_QUERY = `
SELECT cards.front, cards.back, decks.name AS deck_name, decks.description AS deck_description,
       decks.sort_order AS deck_order, subject_areas.name AS area_name, subject_areas.sort_order AS area_order,
       card_notes.type AS note_type,
       CASE WHEN card_notes.type = 'typed-recall' THEN card_notes.content_json END AS content_json
FROM cards
JOIN decks ON decks.id = cards.deck_id
LEFT JOIN subject_areas ON subject_areas.id = decks.subject_area_id
LEFT JOIN card_notes ON card_notes.id = cards.note_id
WHERE (card_notes.type IS NULL OR card_notes.type IN ('basic', 'typed-recall'))`;

const EXPORT_ORDER = `
ORDER BY (subject_areas.id IS NULL) ASC, subject_areas.sort_order ASC, decks.sort_order ASC,
         decks.name COLLATE NOCASE ASC, cards.created_at ASC, cards.rowid ASC`;

function toExportRecord(row: ExportRow): CardTransferRecord {
  const typedRecall = row.note_type === 'typed-recall';
  const answers = typedRecall
    ? getTypedRecallAnswers(parseNoteContent(row.content_json), row.back)
    : { acceptedAnswers: [], caseSensitive: false };
  return {
    deck: row.deck_name,
    deckDescription: row.deck_description,
    subjectArea: row.area_name ?? null,
    subjectAreaOrder: row.area_order === null || row.area_order === undefined ? null : Number(row.area_order),
    deckOrder: Number(row.deck_order),
    type: typedRecall ? 'typed-recall' : 'basic',
    front: row.front,
    back: row.back,
    acceptedAnswers: answers.acceptedAnswers,
    caseSensitive: answers.caseSensitive,
  };
}

/** The question-and-answer and typed-recall cards of one deck, or of all decks. */
export async function loadCardExportRecords(deckId?: string): Promise<CardTransferRecord[]> {
  const database = await getDatabase();
  const values: SqlValue[] = deckId === undefined ? [] : [deckId];
  const filter = deckId === undefined ? '' : ' AND cards.deck_id = $1';
  const rows = await database.select<ExportRow>(EXPORT_QUERY + filter + EXPORT_ORDER, values);
  return rows.map(toExportRecord);
}

/** The path the file was written to, or null when the save dialog was cancelled. */
export async function exportCardsCsv(request: ExportRequest, title: string): Promise<string | null> {
  const records = await loadCardExportRecords(exportDeckId(request));
  if (records.length === 0) throw new ImportExportError('no-export-cards');
  const target = await dialog.save({
    title,
    defaultPath: `tavori-learn-${exportScopeSlug(request)}.csv`,
    filters: [{ name: 'CSV', extensions: ['csv'] }],
  });
  if (target === null) return null;
  // As bytes in the request body: a large text would be escaped into JSON and parsed back on the way.
  await fs.writeFile(target, new TextEncoder().encode(buildCardCsv(records)));
  return target;
}

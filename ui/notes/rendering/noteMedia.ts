import { getDatabase } from '../../data/database';

/** A file that belongs to a note as a whole, such as the source image of an image-occlusion note. */
export interface NoteMedia {
  id: string;
  noteId: string;
  role: string;
  relativePath: string;
  mimeType: string;
  originalName: string;
  sortOrder: number;
}

interface NoteMediaRow {
  id: string;
  note_id: string;
  role: string;
  relative_path: string;
  mime_type: string;
  original_name: string;
  sort_order: unknown;
}

export async function getNoteMedia(id: string): Promise<NoteMedia | null> {
  if (id === '') return null;
  const database = await getDatabase();
  const rows = await database.select<NoteMediaRow>(
    'SELECT id, note_id, role, relative_path, mime_type, original_name, sort_order FROM note_media WHERE id = $1 LIMIT 1',
    [id],
  );
  const row = rows[0];
  if (!row) return null;
  return {
    id: row.id,
    noteId: row.note_id,
    role: row.role,
    relativePath: row.relative_path,
    mimeType: row.mime_type,
    originalName: row.original_name,
    sortOrder: Number(row.sort_order),
  };
}

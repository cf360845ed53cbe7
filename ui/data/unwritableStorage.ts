import { path } from '../platform';
import { resolveDataLocations } from './dataLocations';

// How SQLite and the system say that the database or its folder may not be written to.
const UNWRITABLE = /readonly|read-only|unable to open database file|permission denied/i;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * The folder of the collection, when opening it failed because it cannot be written; else null. The saved
 * root stays as it is: the collection is only out of reach until the folder may be written again.
 */
export async function unwritableDataFolder(error: unknown): Promise<string | null> {
  if (!UNWRITABLE.test(messageOf(error))) return null;
  const locations = await resolveDataLocations();
  return locations.rootPath ?? (await path.appConfigDir());
}

import { useEffect, useMemo, useState } from 'react';
import { CONTENT_CHANGED_EVENT } from '../../data/contentChanged';
import { getDatabase } from '../../data/database';
import type { ExportFormat, ExportRequest } from '../../portability';
import { logLabel } from '../../platform';

export const ALL_DECKS_VALUE = '__all__';

export interface ExportDeck {
  id: string;
  name: string;
}

export async function loadExportDecks(): Promise<ExportDeck[]> {
  const database = await getDatabase();
  return database.select<ExportDeck>('SELECT id, name FROM decks ORDER BY name COLLATE NOCASE ASC');
}

function requestFor(selected: string, format: ExportFormat, decks: readonly ExportDeck[]): ExportRequest | null {
  if (selected === ALL_DECKS_VALUE) return { format, scope: { kind: 'all' } };
  const deck = decks.find((candidate) => candidate.id === selected);
  return deck ? { format, scope: { kind: 'deck', deckId: deck.id, deckName: deck.name } } : null;
}

/**
 * The deck list loads when the export panel is shown, that is each time the dialog opens in full mode,
 * and again after an import in the open dialog created decks.
 */
export function useExportOptions() {
  const [decks, setDecks] = useState<ExportDeck[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState(false);
  const [selected, setSelected] = useState(ALL_DECKS_VALUE);
  const [format, setFormat] = useState<ExportFormat>('csv');

  useEffect(() => {
    let latest = 0;
    const load = () => {
      const ticket = ++latest;
      const current = () => ticket === latest;
      setLoading(true);
      setError(false);
      loadExportDecks()
        .then((loaded) => {
          if (current()) setDecks(loaded);
        })
        .catch((failure: unknown) => {
          console.error(logLabel('Export decks could not be loaded:'), failure);
          if (current()) setError(true);
        })
        .finally(() => {
          if (current()) setLoading(false);
        });
    };
    load();
    window.addEventListener(CONTENT_CHANGED_EVENT, load);
    return () => {
      latest = -1;
      window.removeEventListener(CONTENT_CHANGED_EVENT, load);
    };
  }, []);

  const request = useMemo(() => requestFor(selected, format, decks), [selected, format, decks]);
  const canExport = request !== null && !loading && !error && decks.length > 0;
  return { decks, loading, error, selected, setSelected, format, setFormat, request, canExport };
}

export type ExportOptions = ReturnType<typeof useExportOptions>;

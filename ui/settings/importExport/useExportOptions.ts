import { logLabel } from '../../platform';
import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { CONTENT_CHANGED_EVENT } from '../../data/dataEvents';
import { getDatabase } from '../../data/database';
import { readFailed } from '../../lib/query/loadState';
import { useReloadOnWindowEvents } from '../../lib/query/reloadOnWindowEvents';
import type { ExportFormat, ExportRequest } from '../../portability';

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

const NO_DECKS: ExportDeck[] = [];
const EXPORT_DECKS_KEY = ['export-decks'] as const;
const RELOAD_EVENTS: readonly string[] = [CONTENT_CHANGED_EVENT];

/**
 * The deck list loads when the export panel is shown, that is each time the dialog opens in full mode,
 * and again after an import in the open dialog created decks.
 */
export function useExportOptions() {
  const exportDecks = useQuery({
    queryKey: EXPORT_DECKS_KEY,
    queryFn: loadExportDecks,
    meta: { reloadAfter: ['content'], failureLog: logLabel('Export decks could not be loaded:') },
  });
  useReloadOnWindowEvents(RELOAD_EVENTS, EXPORT_DECKS_KEY);
  const [selected, setSelected] = useState(ALL_DECKS_VALUE);
  const [format, setFormat] = useState<ExportFormat>('csv');
  const decks = exportDecks.data ?? NO_DECKS;
  const loading = exportDecks.isFetching;
  const error = readFailed(exportDecks);

  const request = useMemo(() => requestFor(selected, format, decks), [selected, format, decks]);
  const canExport = request !== null && !loading && !error && decks.length > 0;
  return { decks, loading, error, selected, setSelected, format, setFormat, request, canExport };
}

export type ExportOptions = ReturnType<typeof useExportOptions>;

import { logLabel } from '../platform';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useState } from 'react';
import { useI18n, type TranslationKey } from '../i18n';
import { changeShownData, reloadQueries } from '../lib/query/dataChanges';
import { readFailed } from '../lib/query/loadState';
import { useOptimisticListSave } from '../lib/query/optimisticListSave';
import * as areasData from './data/subjectAreas';
import type { SubjectArea } from './data/subjectAreas';
import { subjectAreasQuery } from './deckQueries';
import { reorderSubjectAreas } from './reorder';

export interface SubjectAreasState {
  subjectAreas: SubjectArea[];
  loading: boolean;
  error: string | null;
  createSubjectArea: (name: string) => Promise<SubjectArea>;
  renameSubjectArea: (areaId: string, name: string) => Promise<void>;
  deleteSubjectArea: (areaId: string) => Promise<void>;
  moveSubjectArea: (areaId: string, targetIndex: number) => Promise<void>;
  refresh: () => Promise<void>;
}

type AreaErrorKey = Extract<
  TranslationKey,
  | 'decks.subjectAreas.errors.create'
  | 'decks.subjectAreas.errors.save'
  | 'decks.subjectAreas.errors.delete'
  | 'decks.subjectAreas.errors.order'
>;

const AREAS_KEY = subjectAreasQuery.queryKey;
const NO_AREAS: SubjectArea[] = [];

export function useSubjectAreas(): SubjectAreasState {
  const { t } = useI18n();
  const client = useQueryClient();
  const areas = useQuery(subjectAreasQuery);
  const saveOrder = useOptimisticListSave<SubjectArea>(AREAS_KEY, areasData.saveSubjectAreaOrder);
  // The failure of the last change, shown until the next change or the next reload the page asks for.
  const [failedChange, setFailedChange] = useState<AreaErrorKey | null>(null);

  const refresh = useCallback(async () => {
    setFailedChange(null);
    await reloadQueries(client, { queryKey: AREAS_KEY });
  }, [client]);

  const change = useCallback(async <T>(errorKey: AreaErrorKey, run: () => Promise<T>): Promise<T> => {
    setFailedChange(null);
    try {
      return await run();
    } catch (failure) {
      console.error(logLabel('Subject area operation failed:'), failure);
      setFailedChange(errorKey);
      throw failure;
    }
  }, []);

  const createSubjectArea = useCallback(
    (name: string) =>
      change('decks.subjectAreas.errors.create', async () => {
        const area = await areasData.createSubjectArea(name);
        changeShownData<SubjectArea[]>(client, AREAS_KEY, (shown) => [...shown, area]);
        return area;
      }),
    [change, client],
  );

  const renameSubjectArea = useCallback(
    (areaId: string, name: string) =>
      change('decks.subjectAreas.errors.save', async () => {
        await areasData.renameSubjectArea(areaId, name);
        changeShownData<SubjectArea[]>(client, AREAS_KEY, (shown) =>
          shown.map((area) => (area.id === areaId ? { ...area, name: name.trim() } : area)),
        );
      }),
    [change, client],
  );

  const deleteSubjectArea = useCallback(
    (areaId: string) =>
      change('decks.subjectAreas.errors.delete', async () => {
        await areasData.deleteSubjectArea(areaId);
        changeShownData<SubjectArea[]>(client, AREAS_KEY, (shown) => shown.filter((area) => area.id !== areaId));
      }),
    [change, client],
  );

  const moveSubjectArea = useCallback(
    (areaId: string, targetIndex: number) =>
      change('decks.subjectAreas.errors.order', () => {
        const kept = client.getQueryData<SubjectArea[]>(AREAS_KEY) ?? NO_AREAS;
        return saveOrder({ kept, next: reorderSubjectAreas(kept, areaId, targetIndex) });
      }),
    [change, client, saveOrder],
  );

  const error = readFailed(areas) ? t('decks.subjectAreas.errors.load') : failedChange === null ? null : t(failedChange);
  return {
    subjectAreas: areas.data ?? NO_AREAS,
    loading: areas.isPending,
    error,
    createSubjectArea,
    renameSubjectArea,
    deleteSubjectArea,
    moveSubjectArea,
    refresh,
  };
}

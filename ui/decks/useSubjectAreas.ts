import { useCallback, useEffect, useRef, useState } from 'react';
import { useI18n, type TranslationKey } from '../i18n';
import { logLabel } from '../platform';
import * as decksData from './decksData';
import type { SubjectArea } from './decksData';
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

export function useSubjectAreas(): SubjectAreasState {
  const { t } = useI18n();
  const [subjectAreas, setAreasState] = useState<SubjectArea[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const shown = useRef<SubjectArea[]>([]);
  const setAreas = useCallback((next: SubjectArea[] | ((current: SubjectArea[]) => SubjectArea[])) => {
    const value = typeof next === 'function' ? next(shown.current) : next;
    shown.current = value;
    setAreasState(value);
  }, []);
  const texts = useRef(t);
  useEffect(() => {
    texts.current = t;
  }, [t]);

  const fail = useCallback((key: TranslationKey, failure: unknown) => {
    console.error(logLabel('Subject area operation failed:'), failure);
    setError(texts.current(key));
  }, []);

  const refresh = useCallback(async () => {
    setError(null);
    try {
      setAreas(await decksData.listSubjectAreas());
    } catch (failure) {
      fail('decks.subjectAreas.errors.load', failure);
    } finally {
      setLoading(false);
    }
  }, [fail, setAreas]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const createSubjectArea = useCallback(
    async (name: string) => {
      setError(null);
      try {
        const area = await decksData.createSubjectArea(name);
        setAreas((current) => [...current, area]);
        return area;
      } catch (failure) {
        fail('decks.subjectAreas.errors.create', failure);
        throw failure;
      }
    },
    [fail, setAreas],
  );

  const renameSubjectArea = useCallback(
    async (areaId: string, name: string) => {
      setError(null);
      try {
        await decksData.renameSubjectArea(areaId, name);
        setAreas((current) => current.map((area) => (area.id === areaId ? { ...area, name: name.trim() } : area)));
      } catch (failure) {
        fail('decks.subjectAreas.errors.save', failure);
        throw failure;
      }
    },
    [fail, setAreas],
  );

  const deleteSubjectArea = useCallback(
    async (areaId: string) => {
      setError(null);
      try {
        await decksData.deleteSubjectArea(areaId);
        setAreas((current) => current.filter((area) => area.id !== areaId));
      } catch (failure) {
        fail('decks.subjectAreas.errors.delete', failure);
        throw failure;
      }
    },
    [fail, setAreas],
  );

  const moveSubjectArea = useCallback(
    async (areaId: string, targetIndex: number) => {
      const kept = shown.current;
      const moved = reorderSubjectAreas(kept, areaId, targetIndex);
      setAreas(moved);
      setError(null);
      try {
        await decksData.saveSubjectAreaOrder(moved);
      } catch (failure) {
        if (shown.current === moved) setAreas(kept);
        else void refresh();
        fail('decks.subjectAreas.errors.order', failure);
        throw failure;
      }
    },
    [fail, refresh, setAreas],
  );

  return { subjectAreas, loading, error, createSubjectArea, renameSubjectArea, deleteSubjectArea, moveSubjectArea, refresh };
}

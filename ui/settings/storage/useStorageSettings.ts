import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useI18n } from '../../i18n';
import { messageOf } from '../../lib/messageOf';
import { leaveNoticeForReload } from '../../lib/reloadNotice';
import { logLabel, opener } from '../../platform';
import {
  changeStorageLocation,
  loadStorageLocations,
  restoreDefaultStorage,
  type StorageChangeResult,
  type StorageDialogTexts,
} from './storageFlows';

export type StorageAction = 'change' | 'restore';

const COPIED_MARK_MS = 1500;
const STORAGE_LOCATIONS_KEY = ['storage-locations'] as const;

export function useStorageSettings() {
  const { t } = useI18n();
  const client = useQueryClient();
  const locations = useQuery({
    queryKey: STORAGE_LOCATIONS_KEY,
    queryFn: loadStorageLocations,
    meta: { failureLog: logLabel('Storage locations could not be loaded:') },
  });
  const [copiedPath, setCopiedPath] = useState<string | null>(null);
  const [openingPath, setOpeningPath] = useState<string | null>(null);
  const [action, setAction] = useState<StorageAction | null>(null);
  // The copy runs only once the user confirmed it; until then the buttons are merely held.
  const [copying, setCopying] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The flow the error line reports, so it can tell what to do next; null for other failures.
  const [failedAction, setFailedAction] = useState<StorageAction | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const texts = useMemo<StorageDialogTexts>(
    () => ({
      integrityFailed: t('settings.storageDialog.integrity'),
      chooseTitle: t('settings.storageDialog.chooseTitle'),
      changeTitle: t('settings.storageDialog.changeTitle'),
      changeConfirm: (path) => t('settings.storageDialog.changeConfirm', { path }),
      restoreTitle: t('settings.storageDialog.restoreTitle'),
      restoreConfirm: t('settings.storageDialog.restoreConfirm'),
    }),
    [t],
  );

  // Read again after a move; a failure here fails the move's flow.
  const reloadLocations = useCallback(async () => {
    await client.cancelQueries({ queryKey: STORAGE_LOCATIONS_KEY });
    await client.refetchQueries({ queryKey: STORAGE_LOCATIONS_KEY }, { throwOnError: true });
  }, [client]);

  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const copyPath = useCallback(async (path: string) => {
    try {
      await navigator.clipboard.writeText(path);
    } catch (failure) {
      console.error(logLabel('Path could not be copied:'), failure);
      return;
    }
    setCopiedPath(path);
    clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopiedPath(null), COPIED_MARK_MS);
  }, []);

  const showInExplorer = useCallback(
    async (path: string) => {
      setOpeningPath(path);
      setError(null);
      setFailedAction(null);
      try {
        await opener.revealItemInDir(path);
      } catch (failure) {
        console.error(logLabel('Path could not be shown in the file manager:'), failure);
        setError(t('settings.errors.openExplorer'));
      } finally {
        setOpeningPath(null);
      }
    },
    [t],
  );

  const runFlow = useCallback(
    async (
      kind: StorageAction,
      flow: (onConfirmed: () => void) => Promise<StorageChangeResult>,
      logText: string,
      fallback: string,
    ) => {
      setAction(kind);
      setError(null);
      setFailedAction(null);
      try {
        const result = await flow(() => setCopying(true));
        if (result.status === 'migrated') {
          await reloadLocations();
          leaveNoticeForReload(kind === 'change' ? 'storage-moved' : 'storage-restored');
          window.location.reload();
        }
      } catch (failure) {
        console.error(logText, failure);
        setError(messageOf(failure) ?? fallback);
        setFailedAction(kind);
      } finally {
        setAction(null);
        setCopying(false);
      }
    },
    [reloadLocations],
  );

  const changeStorage = useCallback(
    () =>
      runFlow(
        'change',
        (onConfirmed) => changeStorageLocation(texts, onConfirmed),
        logLabel('Storage location could not be changed:'),
        t('settings.errors.changeStorage'),
      ),
    [runFlow, texts, t],
  );

  const restoreStorage = useCallback(
    () =>
      runFlow(
        'restore',
        (onConfirmed) => restoreDefaultStorage(texts, onConfirmed),
        logLabel('Default storage location could not be restored:'),
        t('settings.errors.restoreStorage'),
      ),
    [runFlow, texts, t],
  );

  return {
    locations: locations.data ?? null,
    copiedPath,
    openingPath,
    action,
    copying,
    error,
    failedAction,
    copyPath,
    showInExplorer,
    changeStorage,
    restoreStorage,
  };
}

export type StorageSettingsState = ReturnType<typeof useStorageSettings>;

import { logLabel } from '../platform';

// What to do with a saved custom data root once its database file has been looked for.

export type DatabaseFileCheck = { kind: 'present' } | { kind: 'absent' } | { kind: 'failed'; error: unknown };

export type DataRootDecision =
  | { storage: 'custom' }
  // The root's database is gone for good: forget the root and use default storage from now on.
  | { storage: 'default'; forgetSavedRoot: true; warning: string }
  // The root could not be checked (unreachable drive, refused path): keep it, use default storage this run.
  | { storage: 'default'; forgetSavedRoot: false; warning: string; error: unknown };

export const MISSING_ROOT_WARNING = logLabel('Saved storage location no longer exists. Default storage will be used.');
export const UNREACHABLE_ROOT_WARNING = logLabel('Custom storage location is not reachable:');

export function decideDataRoot(check: DatabaseFileCheck): DataRootDecision {
  switch (check.kind) {
    case 'present':
      return { storage: 'custom' };
    case 'absent':
      return { storage: 'default', forgetSavedRoot: true, warning: MISSING_ROOT_WARNING };
    case 'failed':
      return { storage: 'default', forgetSavedRoot: false, warning: UNREACHABLE_ROOT_WARNING, error: check.error };
  }
}

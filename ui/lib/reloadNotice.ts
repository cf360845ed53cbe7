// A confirmation that outlives the page's own reload: the flows that end in a reload leave it, and
// the frame shows it once the page is back.

export type ReloadNotice = 'backup-restored' | 'storage-moved' | 'storage-restored';

const NOTICE_KEY = 'tavori-learn:reload-notice';
const NOTICES: readonly ReloadNotice[] = ['backup-restored', 'storage-moved', 'storage-restored'];

export function leaveNoticeForReload(notice: ReloadNotice): void {
  try {
    sessionStorage.setItem(NOTICE_KEY, notice);
  } catch {
    // Without session storage the reload simply shows no confirmation.
  }
}

/** The notice left before the reload, once: reading removes it. */
export function takeReloadNotice(): ReloadNotice | null {
  try {
    const stored = sessionStorage.getItem(NOTICE_KEY);
    sessionStorage.removeItem(NOTICE_KEY);
    return NOTICES.find((notice) => notice === stored) ?? null;
  } catch {
    return null;
  }
}

import { CheckCircle2, X } from 'lucide-react';
import { Button } from '../components/Button';
import { ScrolledIntoView } from '../components/ScrolledIntoView';
import { type TranslationKey, useI18n } from '../i18n';
import type { ReloadNotice } from '../lib/reloadNotice';

const NOTICE_TEXTS: Record<ReloadNotice, TranslationKey> = {
  'backup-restored': 'settings.notice.backupRestored',
  'storage-moved': 'settings.notice.storageMoved',
  'storage-restored': 'settings.notice.storageRestored',
};

/** The confirmation of a flow that reloaded the page, at the top of the section it returns to. */
export function ReloadNoticeBanner({ notice, onClose }: { notice: ReloadNotice; onClose: () => void }) {
  const { t } = useI18n();
  return (
    <ScrolledIntoView className="mx-auto w-full max-w-[920px] px-8 pt-8">
      <div
        role="status"
        className="flex items-start gap-3 rounded-xl border border-success/40 bg-success/10 px-4 py-3 text-sm"
        data-testid="reload-notice"
      >
        <CheckCircle2 className="mt-0.5 size-4 shrink-0 text-success" aria-hidden="true" />
        <p className="min-w-0 flex-1 break-words">{t(NOTICE_TEXTS[notice])}</p>
        <Button
          variant="ghost"
          size="icon-xs"
          title={t('settings.notice.close')}
          aria-label={t('settings.notice.close')}
          onClick={onClose}
        >
          <X aria-hidden="true" />
        </Button>
      </div>
    </ScrolledIntoView>
  );
}

import { Archive, ShieldCheck } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../../components/Button';
import { ScrolledIntoView } from '../../components/ScrolledIntoView';
import { useI18n } from '../../i18n';
import type { BackupRestoreDocument } from './backupTransfer';
import { Notice, PanelFrame, StatTile } from './PanelFrame';

export function BackupStatTile({ label, value }: { label: string; value: number }) {
  return <StatTile label={label} value={value} />;
}

function DetailLine({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between gap-4 text-sm">
      <dt className="text-muted-foreground">{label}</dt>
      <dd className="truncate text-right font-medium">{value}</dd>
    </div>
  );
}

export interface BackupRestorePanelProps {
  document: BackupRestoreDocument | null;
  busy: boolean;
  onChoose: () => void;
  onRestore: () => void;
}

export function BackupRestorePanel({ document, busy, onChoose, onRestore }: BackupRestorePanelProps) {
  const { t } = useI18n();
  // The file the restore is being confirmed for: another file chosen asks again.
  const [confirmingFor, setConfirmingFor] = useState<string | null>(null);
  const sourcePath = document?.sourcePath ?? null;
  const confirming = sourcePath !== null && confirmingFor === sourcePath;
  const setConfirming = (confirm: boolean) => setConfirmingFor(confirm ? sourcePath : null);

  return (
    <PanelFrame
      icon={Archive}
      title={t('importExport.restore.title')}
      description={t('importExport.restore.description')}
      testId="restore-panel"
    >
      <Button variant="outline" className="self-start" disabled={busy} onClick={onChoose}>
        {t('importExport.restore.choose')}
      </Button>
      {document !== null && (
        <div className="flex flex-col gap-3" data-testid="restore-preview">
          <div className="text-sm">
            <span className="font-medium">{document.sourceName}</span>
            <span className="text-muted-foreground"> · {t('importExport.restore.preview')}</span>
          </div>
          <div className="grid grid-cols-4 gap-2">
            <BackupStatTile label={t('importExport.restore.decks')} value={document.preview.deckCount} />
            <BackupStatTile label={t('importExport.restore.cards')} value={document.preview.cardCount} />
            <BackupStatTile label={t('importExport.restore.reviews')} value={document.preview.reviewCount} />
            <BackupStatTile label={t('importExport.restore.media')} value={document.preview.mediaCount} />
          </div>
          <dl className="flex flex-col gap-1 rounded-lg border bg-background/40 px-3 py-2">
            <DetailLine
              label={t('importExport.restore.scope')}
              value={document.preview.scope === 'all' ? t('importExport.restore.scopeAll') : t('importExport.restore.scopeDeck')}
            />
            <DetailLine label={t('importExport.restore.appVersion')} value={document.preview.appVersion} />
            <DetailLine label={t('importExport.restore.created')} value={document.preview.exportedAt} />
            <DetailLine
              label={t('importExport.restore.learningProgress')}
              value={
                document.preview.includesLearningProgress
                  ? t('importExport.restore.included')
                  : t('importExport.restore.notIncluded')
              }
            />
            {document.preview.deckName !== null && (
              <DetailLine label={t('importExport.restore.deck')} value={document.preview.deckName} />
            )}
          </dl>
          <Notice tone="success" title={t('importExport.restore.valid')}>
            {t('importExport.restore.validDescription')}
          </Notice>
          <div className="flex items-start gap-2 text-xs text-muted-foreground">
            <ShieldCheck className="mt-px size-4 shrink-0 text-success" aria-hidden="true" />
            <span>{t('importExport.restore.safety')}</span>
          </div>
          {confirming ? (
            <ScrolledIntoView
              className="flex flex-col gap-3 rounded-lg border border-warning/40 bg-warning/10 p-3"
              data-testid="restore-confirmation"
            >
              <p className="text-sm font-semibold">{t('importExport.restore.confirmTitle')}</p>
              <p className="text-sm">
                {document.preview.scope === 'all' ? t('importExport.restore.confirmAll') : t('importExport.restore.confirmDeck')}
              </p>
              <p className="text-sm text-muted-foreground">{t('importExport.restore.confirmSafety')}</p>
              {busy && <p className="text-sm font-medium text-warning">{t('importExport.restore.runningWarning')}</p>}
              <div className="flex gap-2">
                <Button variant="outline" disabled={busy} onClick={() => setConfirming(false)}>
                  {t('importExport.restore.cancel')}
                </Button>
                <Button variant="destructive" disabled={busy} onClick={onRestore}>
                  {busy ? t('importExport.restore.running') : t('importExport.restore.confirmButton')}
                </Button>
              </div>
            </ScrolledIntoView>
          ) : (
            <Button className="self-start" disabled={busy} onClick={() => setConfirming(true)}>
              {t('importExport.restore.action')}
            </Button>
          )}
        </div>
      )}
    </PanelFrame>
  );
}

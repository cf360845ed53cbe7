import { FileSpreadsheet, Upload } from 'lucide-react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';
import type { CardImportDocument } from '../../portability';
import { Notice, PanelFrame, StatTile } from './PanelFrame';
import { issueText } from './transferTexts';

const SHOWN_ISSUES = 5;

export function ImportStatTile({ label, value, tone }: { label: string; value: number; tone?: 'warning' }) {
  return <StatTile label={label} value={value} tone={tone} />;
}

export function ImportPreview({ document, busy }: { document: CardImportDocument; busy: boolean }) {
  const { t } = useI18n();
  const { issues, records } = document;
  const remaining = issues.length - SHOWN_ISSUES;
  return (
    <div className="flex flex-col gap-3" data-testid="import-preview">
      <div className="flex items-center gap-2 text-sm">
        <FileSpreadsheet className="size-4 text-muted-foreground" aria-hidden="true" />
        <span className="truncate font-medium">{document.sourceName}</span>
        <span className="text-muted-foreground">· {t('importExport.preview.title')}</span>
      </div>
      <div className="grid grid-cols-3 gap-2">
        <ImportStatTile label={t('importExport.preview.decks')} value={document.deckCount} />
        <ImportStatTile label={t('importExport.preview.cards')} value={records.length} />
        <ImportStatTile label={t('importExport.preview.issues')} value={issues.length} tone="warning" />
      </div>
      {issues.length > 0 ? (
        <Notice tone="warning" title={t('importExport.preview.needsCorrection')}>
          <ul className="mt-1 flex flex-col gap-0.5" data-testid="import-issues">
            {issues.slice(0, SHOWN_ISSUES).map((issue) => (
              <li key={`${issue.row}-${issue.code}`}>
                {t('importExport.preview.row', { row: issue.row })}: {issueText(t, issue)}
              </li>
            ))}
          </ul>
          {remaining > 0 && (
            <p className="mt-1">
              {remaining === 1
                ? t('importExport.preview.moreIssueOne')
                : t('importExport.preview.moreIssueMany', { count: remaining })}
            </p>
          )}
        </Notice>
      ) : busy ? (
        <Notice tone="info" title={t('importExport.import.runningTitle')}>
          <p>
            {records.length === 1
              ? t('importExport.import.runningDescriptionOne')
              : t('importExport.import.runningDescription', { count: records.length })}
          </p>
          <p>{t('importExport.import.runningWarning')}</p>
        </Notice>
      ) : (
        <Notice tone="success" title={t('importExport.preview.ready')}>
          {t('importExport.preview.valid')}
        </Notice>
      )}
      <p className="text-xs text-muted-foreground">{t('importExport.preview.reuseDecks')}</p>
    </div>
  );
}

export interface ImportPanelProps {
  document: CardImportDocument | null;
  busy: boolean;
  onChooseFile: () => void;
  onImport: () => void;
}

export function ImportPanel({ document, busy, onChooseFile, onImport }: ImportPanelProps) {
  const { t } = useI18n();
  const importable = document !== null && document.issues.length === 0 && document.records.length > 0;
  const count = document?.records.length ?? 0;
  return (
    <PanelFrame
      icon={Upload}
      title={t('importExport.import.title')}
      description={t('importExport.import.columns')}
      testId="import-panel"
    >
      <Button variant="outline" className="self-start" disabled={busy} onClick={onChooseFile}>
        {t('importExport.import.chooseFile')}
      </Button>
      {document !== null && (
        <>
          <ImportPreview document={document} busy={busy} />
          <Button className="self-start" disabled={busy || !importable} onClick={onImport}>
            {busy
              ? t('importExport.import.running')
              : count === 1
                ? t('importExport.import.buttonOne')
                : t('importExport.import.buttonMany', { count })}
          </Button>
        </>
      )}
    </PanelFrame>
  );
}

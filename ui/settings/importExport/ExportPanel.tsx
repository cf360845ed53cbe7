import { Archive, Download, FileSpreadsheet, type LucideIcon } from 'lucide-react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import { useI18n } from '../../i18n';
import type { ExportFormat, ExportRequest } from '../../portability';
import { PanelFrame } from './PanelFrame';
import { ALL_DECKS_VALUE, useExportOptions } from './useExportOptions';

interface ExportFormatOptionProps {
  value: ExportFormat;
  selected: boolean;
  icon: LucideIcon;
  title: string;
  description: string;
  disabled: boolean;
  onSelect: (value: ExportFormat) => void;
}

export function ExportFormatOption({
  value,
  selected,
  icon: Icon,
  title,
  description,
  disabled,
  onSelect,
}: ExportFormatOptionProps) {
  return (
    <label
      className={mergeClassNames(
        'flex cursor-pointer items-start gap-3 rounded-lg border bg-background/40 p-3 transition-colors',
        selected ? 'border-primary/60 bg-primary/10' : 'hover:bg-muted/50',
        disabled && 'cursor-not-allowed opacity-60',
      )}
    >
      <input
        type="radio"
        name="export-format"
        value={value}
        checked={selected}
        disabled={disabled}
        onChange={() => onSelect(value)}
        // Drawn here rather than by the engine: WebKitGTK's own radio showed the unchosen one as chosen.
        className="mt-1 size-4 shrink-0 cursor-pointer appearance-none rounded-full border border-input bg-transparent outline-none checked:border-primary checked:bg-[radial-gradient(circle,var(--primary)_0_38%,transparent_44%)] focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:cursor-not-allowed"
      />
      <Icon className="mt-0.5 size-4 shrink-0 text-primary" aria-hidden="true" />
      <span className="min-w-0">
        <span className="block text-sm font-medium">{title}</span>
        <span className="block text-xs text-muted-foreground">{description}</span>
      </span>
    </label>
  );
}

export function ExportPanel({ busy, onExport }: { busy: boolean; onExport: (request: ExportRequest) => void }) {
  const { t } = useI18n();
  const options = useExportOptions();
  const { decks, loading, error, request, canExport } = options;

  return (
    <PanelFrame
      icon={Download}
      title={t('importExport.export.title')}
      description={t('importExport.export.description')}
      testId="export-panel"
    >
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t('importExport.export.scope')}
        <select
          value={options.selected}
          disabled={busy || loading || decks.length === 0}
          onChange={(event) => options.setSelected(event.target.value)}
          className="h-9 rounded-lg border border-input bg-background/60 px-3 text-sm font-normal outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:opacity-60"
        >
          <option value={ALL_DECKS_VALUE}>{t('importExport.export.allDecks')}</option>
          {decks.map((deck) => (
            <option key={deck.id} value={deck.id}>
              {deck.name}
            </option>
          ))}
        </select>
        {loading && <span className="text-xs font-normal text-muted-foreground">{t('importExport.export.loadingDecks')}</span>}
        {!loading && !error && decks.length === 0 && (
          <span className="text-xs font-normal text-muted-foreground">{t('importExport.export.noDecks')}</span>
        )}
        {error && <span className="text-xs font-normal text-danger">{t('importExport.export.deckLoadFailed')}</span>}
      </label>
      <fieldset className="flex flex-col gap-2">
        <legend className="mb-1.5 text-sm font-medium">{t('importExport.export.format')}</legend>
        <div className="grid gap-2 sm:grid-cols-2">
          <ExportFormatOption
            value="csv"
            selected={options.format === 'csv'}
            icon={FileSpreadsheet}
            title={t('importExport.export.csvTitle')}
            description={t('importExport.export.csvDescription')}
            disabled={busy}
            onSelect={options.setFormat}
          />
          <ExportFormatOption
            value="backup"
            selected={options.format === 'backup'}
            icon={Archive}
            title={t('importExport.export.backupTitle')}
            description={t('importExport.export.backupDescription')}
            disabled={busy}
            onSelect={options.setFormat}
          />
        </div>
      </fieldset>
      <Button className="self-start" disabled={busy || !canExport} onClick={() => request !== null && onExport(request)}>
        {busy ? t('importExport.export.running') : t('importExport.export.button')}
      </Button>
    </PanelFrame>
  );
}

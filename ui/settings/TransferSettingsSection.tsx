import { ArrowLeftRight, Download, Upload, type LucideIcon } from 'lucide-react';
import { Button } from '../components/Button';
import { useI18n } from '../i18n';
import { openImportExport } from '../lib/importExportRequest';
import { SettingsCard } from './SettingsCard';

interface TransferCardProps {
  icon: LucideIcon;
  title: string;
  description: string;
  badges: string[];
  action: string;
}

function TransferCard({ icon: Icon, title, description, badges, action }: TransferCardProps) {
  return (
    <div className="flex flex-col gap-3 rounded-xl border bg-background/40 p-4">
      <div className="flex items-center gap-2">
        <Icon className="size-4 text-primary" aria-hidden="true" />
        <h3 className="text-sm font-semibold">{title}</h3>
      </div>
      <p className="flex-1 text-sm text-muted-foreground">{description}</p>
      <div className="flex flex-wrap gap-1.5">
        {badges.map((badge) => (
          <span key={badge} className="rounded-md border bg-muted/60 px-2 py-0.5 text-xs font-medium text-muted-foreground">
            {badge}
          </span>
        ))}
      </div>
      <Button variant="outline" className="self-start" onClick={openImportExport}>
        {action}
      </Button>
    </div>
  );
}

export function TransferSettingsSection() {
  const { t } = useI18n();
  return (
    <SettingsCard
      icon={ArrowLeftRight}
      title={t('settings.transfer.title')}
      subtitle={t('settings.transfer.subtitle')}
      testId="settings-transfer"
    >
      <div className="grid gap-3 md:grid-cols-2">
        <TransferCard
          icon={Upload}
          title={t('settings.transfer.importTitle')}
          description={t('settings.transfer.importDescription')}
          badges={['CSV', 'TSV', t('settings.transfer.preview')]}
          action={t('settings.transfer.importAction')}
        />
        <TransferCard
          icon={Download}
          title={t('settings.transfer.exportTitle')}
          description={t('settings.transfer.exportDescription')}
          badges={['CSV', t('settings.transfer.allDecks')]}
          action={t('settings.transfer.exportAction')}
        />
      </div>
      <p className="mt-4 text-xs text-muted-foreground">{t('settings.transfer.footer')}</p>
    </SettingsCard>
  );
}

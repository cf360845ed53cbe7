import { BookOpen, FileUp, Plus, type LucideIcon } from 'lucide-react';
import type { TranslationKey } from '../i18n';
import { useI18n } from '../i18n';
import { openImportExport } from '../lib/importExportRequest';

export interface QuickActionsProps {
  onOpenLearn: () => void;
  onOpenDecks: () => void;
}

interface QuickAction {
  icon: LucideIcon;
  title: TranslationKey;
  hint: TranslationKey;
  run: () => void;
}

export function QuickActions({ onOpenLearn, onOpenDecks }: QuickActionsProps) {
  const { t } = useI18n();
  const actions: QuickAction[] = [
    { icon: BookOpen, title: 'quick.continue', hint: 'quick.dueCards', run: onOpenLearn },
    { icon: Plus, title: 'quick.addContent', hint: 'quick.newDeckOrCards', run: onOpenDecks },
    { icon: FileUp, title: 'quick.import', hint: 'quick.importHint', run: openImportExport },
  ];
  return (
    <section className="flex flex-col gap-2">
      <h2 className="px-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase">{t('navigation.quickAccess')}</h2>
      {actions.map(({ icon: Icon, title, hint, run }) => (
        <button
          key={title}
          type="button"
          onClick={run}
          className="flex w-full items-center gap-3 rounded-xl border bg-card/60 px-3 py-2.5 text-left transition-colors outline-none hover:bg-accent focus-visible:ring-[3px] focus-visible:ring-ring/30"
        >
          <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-brand/15 text-brand">
            <Icon className="size-4" aria-hidden="true" />
          </span>
          <span className="min-w-0">
            <span className="block truncate text-sm font-medium">{t(title)}</span>
            <span className="block truncate text-xs text-muted-foreground">{t(hint)}</span>
          </span>
        </button>
      ))}
    </section>
  );
}

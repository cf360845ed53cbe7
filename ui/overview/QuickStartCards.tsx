import { Brain, Plus, type LucideIcon } from 'lucide-react';
import { mergeClassNames } from '../components/mergeClassNames';
import { useI18n } from '../i18n';

export interface QuickStartCardsProps {
  dueCards: number;
  onOpenLearn: () => void;
  onOpenDecks: () => void;
}

interface QuickStartButtonProps {
  icon: LucideIcon;
  title: string;
  hint: string;
  gradient: string;
  onClick: () => void;
}

function QuickStartButton({ icon: Icon, title, hint, gradient, onClick }: QuickStartButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={mergeClassNames(
        'flex items-center gap-4 rounded-2xl p-5 text-left text-white shadow-lg transition-transform outline-none',
        'hover:-translate-y-0.5 focus-visible:ring-[3px] focus-visible:ring-ring/40',
        gradient,
      )}
    >
      <span className="flex size-12 shrink-0 items-center justify-center rounded-xl bg-white/15">
        <Icon className="size-6" aria-hidden="true" />
      </span>
      <span className="min-w-0">
        <span className="block text-lg font-semibold">{title}</span>
        <span className="block text-sm text-white/80">{hint}</span>
      </span>
    </button>
  );
}

export function QuickStartCards({ dueCards, onOpenLearn, onOpenDecks }: QuickStartCardsProps) {
  const { t } = useI18n();
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <QuickStartButton
        icon={Brain}
        title={t('dashboard.quick.continue')}
        hint={dueCards > 0 ? t('dashboard.quick.waiting', { count: dueCards }) : t('dashboard.quick.noneDue')}
        gradient="bg-gradient-to-br from-violet-600 to-purple-500 shadow-violet-950/30"
        onClick={onOpenLearn}
      />
      <QuickStartButton
        icon={Plus}
        title={t('dashboard.quick.addContent')}
        hint={t('dashboard.quick.createContent')}
        gradient="bg-gradient-to-br from-blue-600 to-sky-500 shadow-blue-950/30"
        onClick={onOpenDecks}
      />
    </div>
  );
}

import { Brain, Database } from 'lucide-react';
import { useId } from 'react';
import { Button } from '../components/Button';
import { mergeClassNames } from '../components/mergeClassNames';
import { useI18n } from '../i18n';
import type { AppSection } from './appSection';
import { NAVIGATION_ITEMS } from './navigationItems';
import { QuickActions } from './QuickActions';
import { SidebarPreferences } from './SidebarPreferences';

export interface SidebarProps {
  activeSection: AppSection;
  onSectionChange: (section: AppSection) => void;
}

export function Sidebar({ activeSection, onSectionChange }: SidebarProps) {
  const { t } = useI18n();
  const titleId = useId();
  // Named by the product's title, so that it is told apart from the right panel. A short window (a
  // 1024x700 screen less the title bar) takes it whole with closer spacing.
  return (
    <aside
      aria-labelledby={titleId}
      className="flex h-full min-h-0 flex-col gap-6 overflow-y-auto border-r border-sidebar-border bg-sidebar/85 px-3 py-5 text-sidebar-foreground backdrop-blur-xl [@media(max-height:760px)]:gap-4 [@media(max-height:760px)]:py-3"
    >
      <header className="flex items-center gap-2.5 px-1">
        <div className="flex size-9 shrink-0 items-center justify-center rounded-xl bg-brand/15 text-brand">
          <Brain className="size-5" aria-hidden="true" />
        </div>
        <div className="min-w-0">
          <h1 id={titleId} className="truncate text-base font-semibold tracking-tight">
            TAVORI Zirer
          </h1>
          <p className="text-xs text-muted-foreground">Smart learning, made simple.</p>
        </div>
      </header>

      <nav className="flex flex-col gap-1" aria-label="TAVORI Zirer">
        {NAVIGATION_ITEMS.map(({ id, label, icon: Icon }) => {
          const active = id === activeSection;
          return (
            <Button
              key={id}
              variant="ghost"
              aria-current={active ? 'page' : undefined}
              data-section={id}
              className={mergeClassNames(
                'h-10 w-full justify-start gap-3 px-3 text-sm [@media(max-height:760px)]:h-9',
                active
                  ? 'bg-brand text-white hover:bg-brand hover:text-white dark:border-brand/30 dark:bg-brand/20 dark:hover:bg-brand/20'
                  : 'text-muted-foreground',
              )}
              onClick={() => onSectionChange(id)}
            >
              <Icon className={mergeClassNames('size-4', active && 'text-white')} aria-hidden="true" />
              {t(label)}
            </Button>
          );
        })}
      </nav>

      <QuickActions onOpenLearn={() => onSectionChange('learn')} onOpenDecks={() => onSectionChange('decks')} />

      <div className="mt-auto flex flex-col gap-3">
        <SidebarPreferences />
        <p className="flex items-center gap-2 px-1 text-xs text-muted-foreground">
          <Database className="size-3.5" aria-hidden="true" />
          {t('sidebar.localStorage')}
        </p>
      </div>
    </aside>
  );
}

import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { mergeClassNames } from '../components/mergeClassNames';
import { AlertBox } from '../components/AlertBox';

export interface SettingsCardProps {
  icon: LucideIcon;
  title: string;
  subtitle: string;
  badge?: ReactNode;
  testId?: string;
  className?: string;
  children: ReactNode;
}

/** The framed block every section of the settings page sits in. */
export function SettingsCard({ icon: Icon, title, subtitle, badge, testId, className, children }: SettingsCardProps) {
  return (
    <section className={mergeClassNames('rounded-2xl border bg-card/70 p-6', className)} data-testid={testId}>
      <header className="mb-5 flex items-start gap-3">
        <span className="flex size-9 shrink-0 items-center justify-center rounded-xl bg-primary/12 text-primary">
          <Icon className="size-[18px]" aria-hidden="true" />
        </span>
        <div className="min-w-0 flex-1">
          <h2 className="text-base font-semibold tracking-tight">{title}</h2>
          <p className="mt-0.5 text-sm text-muted-foreground">{subtitle}</p>
        </div>
        {badge}
      </header>
      {children}
    </section>
  );
}

export function SettingsBadge({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <span
      className={mergeClassNames(
        'inline-flex shrink-0 items-center rounded-full border border-primary/30 bg-primary/10 px-2.5 py-0.5 text-xs font-medium text-primary',
        className,
      )}
    >
      {children}
    </span>
  );
}

export function SettingsErrorBox({ children }: { children: ReactNode }) {
  return <AlertBox size="page">{children}</AlertBox>;
}

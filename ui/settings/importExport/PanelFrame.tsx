import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';

export function PanelFrame({
  icon: Icon,
  title,
  description,
  testId,
  children,
}: {
  icon: LucideIcon;
  title: string;
  description: string;
  testId: string;
  children: ReactNode;
}) {
  return (
    <section className="flex flex-col gap-4 rounded-xl border bg-card/60 p-5" data-testid={testId}>
      <header className="flex items-start gap-3">
        <span className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-primary/12 text-primary">
          <Icon className="size-4" aria-hidden="true" />
        </span>
        <div className="min-w-0">
          <h3 className="text-sm font-semibold">{title}</h3>
          <p className="mt-0.5 text-sm text-muted-foreground">{description}</p>
        </div>
      </header>
      {children}
    </section>
  );
}

export function StatTile({ label, value, tone }: { label: string; value: number; tone?: 'warning' }) {
  return (
    <div
      className={mergeClassNames(
        'rounded-lg border bg-background/50 px-3 py-2',
        tone === 'warning' && value > 0 && 'border-warning/40 bg-warning/10',
      )}
    >
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="text-lg font-semibold tabular-nums">{value}</p>
    </div>
  );
}

export function Notice({
  tone,
  title,
  children,
}: {
  tone: 'success' | 'warning' | 'danger' | 'info';
  title?: string;
  children?: ReactNode;
}) {
  const tones = {
    success: 'border-success/35 bg-success/10',
    warning: 'border-warning/40 bg-warning/10',
    danger: 'border-danger/40 bg-danger/10',
    info: 'border-info/35 bg-info/10',
  };
  return (
    <div className={mergeClassNames('rounded-lg border px-3 py-2 text-sm', tones[tone])}>
      {title && <p className="font-medium">{title}</p>}
      {children && <div className="text-muted-foreground">{children}</div>}
    </div>
  );
}

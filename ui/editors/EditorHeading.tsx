import type { ReactNode } from 'react';
import { mergeClassNames } from '../components/mergeClassNames';

export function EditorHeading({
  title,
  help,
  badge,
  badgeWarning = false,
}: {
  title: string;
  help: string;
  badge?: ReactNode;
  badgeWarning?: boolean;
}) {
  return (
    <div className="flex flex-wrap items-start justify-between gap-3">
      <div className="min-w-0 flex-1">
        <h3 className="text-base font-semibold">{title}</h3>
        <p className="mt-1 text-sm text-muted-foreground">{help}</p>
      </div>
      {badge !== undefined && <Badge warning={badgeWarning}>{badge}</Badge>}
    </div>
  );
}

export function Badge({ children, warning = false }: { children: ReactNode; warning?: boolean }) {
  return (
    <span
      className={mergeClassNames(
        'inline-flex shrink-0 items-center rounded-full border px-2.5 py-0.5 text-xs font-medium',
        warning
          ? 'border-warning/50 bg-warning/15 text-foreground'
          : 'border-primary/30 bg-primary/10 text-violet-700 dark:text-violet-300',
      )}
      data-slot="badge"
    >
      {children}
    </span>
  );
}

import { X } from 'lucide-react';
import type { KeyboardEvent, ReactNode } from 'react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/merge-class-names';

export interface DialogFrameProps {
  titleId: string;
  className?: string;
  onKeyDown?: (event: KeyboardEvent<HTMLDivElement>) => void;
  children: ReactNode;
}

/** A modal panel over a dimmed backdrop that covers the window. */
export function DialogFrame({ titleId, className, onKeyDown, children }: DialogFrameProps) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={onKeyDown}
        className={mergeClassNames(
          'flex max-h-[calc(100vh-2rem)] w-full max-w-lg flex-col overflow-hidden rounded-2xl border bg-popover text-popover-foreground shadow-2xl',
          className,
        )}
      >
        {children}
      </div>
    </div>
  );
}

export interface DialogHeaderProps {
  titleId: string;
  title: string;
  hint?: string;
  closeLabel: string;
  closeDisabled?: boolean;
  onClose: () => void;
}

export function DialogHeader({ titleId, title, hint, closeLabel, closeDisabled, onClose }: DialogHeaderProps) {
  return (
    <header className="flex items-start gap-4 border-b px-6 py-4">
      <div className="min-w-0 flex-1">
        <h2 id={titleId} className="text-lg font-semibold tracking-tight">
          {title}
        </h2>
        {hint && <p className="mt-1 text-sm text-muted-foreground">{hint}</p>}
      </div>
      <Button variant="ghost" size="icon-sm" aria-label={closeLabel} title={closeLabel} disabled={closeDisabled} onClick={onClose}>
        <X aria-hidden="true" />
      </Button>
    </header>
  );
}

export const fieldClassName =
  'w-full rounded-lg border border-input bg-background/60 px-3 py-2 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30';

export const labelClassName = 'flex flex-col gap-1.5 text-sm font-medium';

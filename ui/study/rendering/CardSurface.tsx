import type { ReactNode } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';

/** The panel a card is drawn on. */
export function CardSurface({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <div
      className={mergeClassNames('rounded-2xl border bg-card p-6 text-card-foreground shadow-sm md:p-8', className)}
      data-slot="study-card"
    >
      {children}
    </div>
  );
}

import type { ReactNode } from 'react';
import { mergeClassNames } from '../../components/mergeClassNames';

/** The small heading over a card's question or answer. */
export function SideLabel({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <p className={mergeClassNames('text-xs font-semibold tracking-wider text-muted-foreground uppercase', className)}>
      {children}
    </p>
  );
}

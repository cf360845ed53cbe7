import type { ReactNode } from 'react';
import { mergeClassNames } from '../components/mergeClassNames';

// The framed box every section of the statistics page sits in.
export function StatisticsCard({ className, children, testId }: { className?: string; children: ReactNode; testId?: string }) {
  return (
    <section className={mergeClassNames('flex flex-col gap-4 rounded-2xl border bg-card/70 p-5', className)} data-testid={testId}>
      {children}
    </section>
  );
}

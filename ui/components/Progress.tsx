import { Progress as ProgressPrimitive } from '@base-ui/react/progress';
import type { ComponentProps, ReactNode } from 'react';
import { mergeClassNames } from './mergeClassNames';

export type ProgressProps = Omit<ComponentProps<'div'>, 'className' | 'children'> & {
  className?: string;
  children?: ReactNode;
  // Percent, 0 to 100.
  value: number;
};

export function Progress({ className, children, value, ...props }: ProgressProps) {
  return (
    <ProgressPrimitive.Root
      data-slot="progress"
      value={value}
      className={mergeClassNames('flex flex-wrap gap-3', className)}
      {...props}
    >
      {children}
      <ProgressPrimitive.Track data-slot="progress-track" className="relative h-2 w-full overflow-hidden rounded-full bg-muted">
        <ProgressPrimitive.Indicator data-slot="progress-indicator" className="h-full bg-primary transition-all" />
      </ProgressPrimitive.Track>
    </ProgressPrimitive.Root>
  );
}

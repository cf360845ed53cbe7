import type { ComponentProps } from 'react';
import { mergeClassNames } from './mergeClassNames';

const ALERT_BOX_SIZES = {
  inline: 'rounded-lg px-3 py-2',
  page: 'rounded-xl px-4 py-3',
} as const;

/** The classes of the page's one error or warning box, in the theme's colours, for elements that are not an `AlertBox`. */
export function alertBoxClasses(size: keyof typeof ALERT_BOX_SIZES = 'inline', className?: string): string {
  return mergeClassNames(
    'border border-destructive/40 bg-destructive/10 text-sm text-destructive',
    ALERT_BOX_SIZES[size],
    className,
  );
}

export interface AlertBoxProps extends ComponentProps<'div'> {
  // `page` for a box that stands alone on a page or screen, `inline` for one among a form's fields.
  size?: keyof typeof ALERT_BOX_SIZES;
}

/** An error the reader is told of at once: screen readers announce it as it appears. */
export function AlertBox({ size, className, ...props }: AlertBoxProps) {
  return <div role="alert" {...props} className={alertBoxClasses(size, className)} />;
}

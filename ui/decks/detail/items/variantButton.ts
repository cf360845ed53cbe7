import { mergeClassNames } from '../../../components/mergeClassNames';

export function variantButtonClassName(active: boolean): string {
  return mergeClassNames(
    'h-7 min-w-9 rounded-md border px-2 text-xs font-medium transition-colors outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30',
    active
      ? 'border-primary bg-primary-fill text-primary-foreground'
      : 'border-border bg-transparent text-muted-foreground hover:bg-muted hover:text-foreground',
  );
}

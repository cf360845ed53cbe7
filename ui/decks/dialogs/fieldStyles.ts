export const fieldClassName =
  'w-full rounded-lg border border-input bg-background/60 px-3 py-2 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30';

export const labelClassName = 'flex flex-col gap-1.5 text-sm font-medium';

import { mergeClassNames } from '../components/mergeClassNames';

/** One of two or more exclusive choices, with its explanation under the title. */
export function ModeButton({
  active,
  title,
  hint,
  onClick,
}: {
  active: boolean;
  title: string;
  hint: string;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={mergeClassNames(
        'flex flex-col items-start gap-0.5 rounded-lg border px-3 py-2 text-left transition-colors',
        active ? 'border-primary bg-primary/10' : 'hover:bg-muted',
      )}
    >
      <span className="text-sm font-medium">{title}</span>
      <span className="text-xs text-muted-foreground">{hint}</span>
    </button>
  );
}

import type { LucideIcon } from 'lucide-react';

export interface StatTileProps {
  icon: LucideIcon;
  label: string;
  value: string | number;
  line: string;
  // Classes of the icon's round badge, e.g. its colour.
  tone: string;
}

// One figure of a day or collection summary: icon, label, value and the line under it.
export function StatTile({ icon: Icon, label, value, line, tone }: StatTileProps) {
  return (
    <div className="flex flex-col gap-3 rounded-2xl border bg-card/70 p-4">
      <div className="flex items-center gap-2">
        <span className={`flex size-8 shrink-0 items-center justify-center rounded-lg ${tone}`}>
          <Icon className="size-4" aria-hidden="true" />
        </span>
        <span className="text-sm text-muted-foreground">{label}</span>
      </div>
      <p className="text-2xl font-semibold tracking-tight">{value}</p>
      <p className="text-xs text-muted-foreground">{line}</p>
    </div>
  );
}

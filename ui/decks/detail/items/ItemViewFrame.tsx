import { Pencil, Trash2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { Button } from '../../../components/Button';
import { useI18n } from '../../../i18n';

export interface ItemViewPosition {
  current: number;
  total: number;
  onEdit: () => void;
  onDelete: () => void;
}

export interface ItemViewFrameProps extends ItemViewPosition {
  badge?: string;
  children: ReactNode;
}

/** What every item view shows around its content: its place in the deck and the edit and delete buttons. */
export function ItemViewFrame({ badge, current, total, onEdit, onDelete, children }: ItemViewFrameProps) {
  const { t } = useI18n();
  return (
    <article className="flex min-w-0 flex-col gap-5 rounded-2xl border bg-card/70 p-5 shadow-sm" data-testid="learning-item-view">
      <header className="flex flex-wrap items-center gap-2">
        <h2 className="text-xs font-medium tracking-wide text-brand uppercase">{t('decks.card.selected')}</h2>
        <span className="text-xs text-muted-foreground">{t('decks.card.position', { current, total })}</span>
        {badge && <span className="rounded-full bg-brand/15 px-2 py-0.5 text-xs font-medium text-brand">{badge}</span>}
        <span className="ml-auto flex gap-1.5">
          <Button variant="outline" size="sm" onClick={onEdit}>
            <Pencil aria-hidden="true" />
            {t('decks.card.edit')}
          </Button>
          <Button variant="destructive" size="sm" onClick={onDelete}>
            <Trash2 aria-hidden="true" />
            {t('decks.card.delete')}
          </Button>
        </span>
      </header>
      {children}
    </article>
  );
}

export function ItemSection({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-xs font-semibold tracking-wide text-muted-foreground uppercase">{title}</h3>
      {hint && <p className="text-xs text-muted-foreground">{hint}</p>}
      {children}
    </section>
  );
}

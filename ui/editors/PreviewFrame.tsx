import type { ReactNode } from 'react';
import { useI18n } from '../i18n';

/** The heading every preview shares. */
export function PreviewFrame({ children }: { children: ReactNode }) {
  const { t } = useI18n();
  return (
    <section className="flex flex-col gap-4" data-slot="card-preview">
      <header>
        <h3 className="text-sm font-semibold">{t('cardEditor.previewTitle')}</h3>
        <p className="text-xs text-muted-foreground">{t('cardEditor.previewSubtitle')}</p>
      </header>
      {children}
    </section>
  );
}

export function PreviewCard({ children }: { children: ReactNode }) {
  return <div className="flex flex-col gap-4 rounded-2xl border bg-card p-6 text-card-foreground shadow-sm">{children}</div>;
}

export function PreviewLabel({ children, accent = false }: { children: ReactNode; accent?: boolean }) {
  return (
    <p
      className={
        accent
          ? 'text-xs font-semibold tracking-wide text-primary uppercase'
          : 'text-xs font-semibold tracking-wide text-muted-foreground uppercase'
      }
    >
      {children}
    </p>
  );
}

export function WarningNote({ children }: { children: ReactNode }) {
  return (
    <p role="status" className="rounded-lg border border-warning/40 bg-warning/10 px-3 py-2 text-sm text-foreground">
      {children}
    </p>
  );
}

import { ArrowLeft, CheckCircle2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { Button } from '../components/Button';
import { focusOnMount } from '../components/focusOnMount';
import { useI18n } from '../i18n';
import { AlertBox } from '../components/AlertBox';

function Centered({ children }: { children: ReactNode }) {
  return <div className="mx-auto flex min-h-full w-full max-w-3xl flex-col gap-6 p-6 md:p-8">{children}</div>;
}

function BackButton({ onBack }: { onBack: () => void }) {
  const { t } = useI18n();
  return (
    <Button variant="ghost" className="self-start" onClick={onBack}>
      <ArrowLeft />
      {t('reviewSession.back')}
    </Button>
  );
}

function DoneCard({ title, text, children }: { title: string; text: string; children?: ReactNode }) {
  return (
    <div className="flex flex-col items-center gap-3 rounded-2xl border bg-card px-6 py-12 text-center shadow-sm">
      <CheckCircle2 className="size-12 text-emerald-500" />
      <h2 className="text-xl font-semibold">{title}</h2>
      <p className="text-sm text-muted-foreground">{text}</p>
      {children}
    </div>
  );
}

export function SessionLoading() {
  const { t } = useI18n();
  return (
    <Centered>
      <p className="py-16 text-center text-sm text-muted-foreground" role="status">
        {t('reviewSession.loading')}
      </p>
    </Centered>
  );
}

export function SessionLoadError({ error, onBack }: { error: string; onBack: () => void }) {
  return (
    <Centered>
      <BackButton onBack={onBack} />
      <AlertBox size="page">{error}</AlertBox>
    </Centered>
  );
}

export function SessionNothingDue({ onBack }: { onBack: () => void }) {
  const { t } = useI18n();
  return (
    <Centered>
      <BackButton onBack={onBack} />
      <DoneCard title={t('reviewSession.allDone')} text={t('reviewSession.noDue')} />
    </Centered>
  );
}

export function SessionFinished({ count, onBack }: { count: number; onBack: () => void }) {
  const { t } = useI18n();
  const processed = count === 1 ? t('reviewSession.processedOne') : t('reviewSession.processedMany', { count });
  return (
    <Centered>
      <DoneCard title={t('reviewSession.completed')} text={processed}>
        <Button ref={focusOnMount} className="mt-3" onClick={onBack}>
          {t('reviewSession.backToDeck')}
        </Button>
      </DoneCard>
    </Centered>
  );
}

import { X } from 'lucide-react';
import { Button } from '../components/Button';
import { Progress } from '../components/Progress';
import { useI18n } from '../i18n';

export interface SessionHeaderProps {
  deckName: string;
  position: number;
  count: number;
  progress: number;
  onExit: () => void;
}

/** Leaving needs no confirmation: every rating is saved the moment it is given. */
export function SessionHeader({ deckName, position, count, progress, onExit }: SessionHeaderProps) {
  const { t } = useI18n();
  return (
    <header className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-4">
        <Button variant="ghost" onClick={onExit}>
          <X />
          {t('reviewSession.exit')}
        </Button>
        <span className="text-sm font-medium text-muted-foreground tabular-nums" data-testid="session-position">
          {position} / {count}
        </span>
      </div>
      <div>
        <p className="text-xs font-semibold tracking-wider text-muted-foreground uppercase">{t('reviewSession.study')}</p>
        <h1 className="truncate text-2xl font-semibold">{deckName}</h1>
      </div>
      <Progress value={progress} aria-label={t('reviewSession.progressAria')} />
    </header>
  );
}

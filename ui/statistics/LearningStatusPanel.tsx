import { Brain, Play, TriangleAlert } from 'lucide-react';
import { Button } from '../components/Button';
import { useI18n, type TranslationKey } from '../i18n';
import type { FsrsInsights } from './statisticsTypes';
import { useCountFormat } from './useCountFormat';

export interface LearningStatusPanelProps {
  insights: FsrsInsights;
  onOpenLearn: () => void;
}

interface StatusText {
  title: string;
  description: TranslationKey;
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0">
      <p className="text-2xl font-semibold">{value}</p>
      <p className="truncate text-xs text-muted-foreground">{label}</p>
    </div>
  );
}

export function LearningStatusPanel({ insights, onOpenLearn }: LearningStatusPanelProps) {
  const { t } = useI18n();
  const count = useCountFormat();
  const problems = insights.problemCards.length;
  const due = insights.dueCards;

  let status: StatusText;
  if (problems > 0) {
    status = {
      title: problems === 1 ? t('statistics.status.problemOne') : t('statistics.status.problemMany', { count: count(problems) }),
      description: 'statistics.status.problemDescription',
    };
  } else if (due > 0) {
    status = {
      title: due === 1 ? t('statistics.status.dueOne') : t('statistics.status.dueMany', { count: count(due) }),
      description: 'statistics.status.dueDescription',
    };
  } else {
    status = { title: t('statistics.status.goodTitle'), description: 'statistics.status.goodDescription' };
  }
  const StatusIcon = problems > 0 ? TriangleAlert : Brain;

  return (
    <section
      className="flex flex-col gap-5 rounded-2xl border bg-gradient-to-br from-violet-500/15 via-card/70 to-blue-500/10 p-6"
      data-testid="learning-status"
    >
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex min-w-0 flex-col gap-1.5">
          <p className="flex items-center gap-2 text-sm font-medium text-brand">
            <StatusIcon className="size-4" aria-hidden="true" />
            {t('statistics.status.label')}
          </p>
          <h2 className="text-2xl font-semibold tracking-tight">{status.title}</h2>
          <p className="text-sm text-muted-foreground">{t(status.description)}</p>
        </div>
        {(problems > 0 || due > 0) && (
          <Button size="lg" onClick={onOpenLearn}>
            <Play aria-hidden="true" />
            {t('statistics.status.studyNow')}
          </Button>
        )}
      </div>
      <div className="grid grid-cols-3 gap-4 border-t pt-4">
        <Figure label={t('statistics.status.reviewedCards')} value={count(insights.reviewedCards)} />
        <Figure label={t('statistics.status.problemCards')} value={count(problems)} />
        <Figure label={t('statistics.status.dueNow')} value={count(due)} />
      </div>
    </section>
  );
}

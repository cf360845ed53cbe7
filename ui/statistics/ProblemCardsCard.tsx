import { Play, TriangleAlert } from 'lucide-react';
import { Button } from '../components/Button';
import { useI18n } from '../i18n';
import { SectionHeading } from '../components/SectionHeading';
import { markdownToPlainText } from '../notes/rendering/plainText';
import { StatisticsCard } from './StatisticsCard';
import type { ProblemCard } from './statisticsTypes';

const SHOWN_PROBLEM_CARDS = 4;

function ProblemCardRow({ card }: { card: ProblemCard }) {
  const { t } = useI18n();
  return (
    <li className="flex items-center gap-3 rounded-xl border bg-background/40 px-3 py-2.5" data-testid="problem-card">
      <TriangleAlert className="size-4 shrink-0 text-warning" aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{markdownToPlainText(card.front)}</p>
        <p className="truncate text-xs text-muted-foreground">{card.deckName}</p>
      </div>
      <div className="shrink-0 text-right">
        <p className="text-sm font-semibold">{`${card.retrievability}%`}</p>
        <p className="text-[10px] text-muted-foreground">{t('statistics.problems.recall')}</p>
      </div>
      <div className="w-12 shrink-0 text-right">
        <p className="text-sm font-semibold">{card.errors}</p>
        <p className="text-[10px] text-muted-foreground">{t('statistics.problems.lapses')}</p>
      </div>
    </li>
  );
}

export function ProblemCardsCard({ cards, onOpenLearn }: { cards: ProblemCard[]; onOpenLearn: () => void }) {
  const { t } = useI18n();
  return (
    <StatisticsCard testId="problem-cards">
      <SectionHeading title={t('statistics.problems.title')} subtitle={t('statistics.problems.subtitle')}>
        {cards.length > 0 && (
          <div className="flex shrink-0 items-center gap-2">
            <span className="rounded-full bg-warning/15 px-2 py-0.5 text-xs font-medium text-warning">{cards.length}</span>
            <Button variant="outline" size="sm" onClick={onOpenLearn}>
              <Play aria-hidden="true" />
              {t('statistics.problems.train')}
            </Button>
          </div>
        )}
      </SectionHeading>
      {cards.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t('statistics.problems.empty')}</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {cards.slice(0, SHOWN_PROBLEM_CARDS).map((card) => (
            <ProblemCardRow key={card.id} card={card} />
          ))}
        </ul>
      )}
    </StatisticsCard>
  );
}

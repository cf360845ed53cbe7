import { logLabel } from '../../platform';
import { useQuery } from '@tanstack/react-query';
import { ArrowRight } from 'lucide-react';
import { Button } from '../../components/Button';
import { CONTENT_CHANGED_EVENT, REVIEW_SAVED_EVENT } from '../../data/dataEvents';
import { mergeClassNames } from '../../components/mergeClassNames';
import { useI18n } from '../../i18n';
import { useReloadOnWindowEvents } from '../../lib/query/reloadOnWindowEvents';
import { markdownToPlainText } from '../../notes/rendering/plainText';
import { listNextDueCards, type NextDueCard } from './listNextDueCards';
import { dueTone, relativeDueTime, type DueTone } from './relativeDueTime';

const SHOWN_CARDS = 4;
const DUE_LIST_KEY = ['next-due-cards'] as const;
const RELOAD_EVENTS: readonly string[] = [REVIEW_SAVED_EVENT, CONTENT_CHANGED_EVENT];

const DOT_COLOURS: Record<DueTone, string> = {
  accent: 'bg-brand',
  danger: 'bg-danger',
  warning: 'bg-warning',
  info: 'bg-info',
};

interface DueListState {
  cards: NextDueCard[];
  loadedAt: Date;
}

async function loadDueList(): Promise<DueListState> {
  const cards = await listNextDueCards(SHOWN_CARDS);
  return { cards, loadedAt: new Date() };
}

function useNextDueCards() {
  const dueList = useQuery({
    queryKey: DUE_LIST_KEY,
    queryFn: loadDueList,
    meta: { reloadAfter: ['content'], failureLog: logLabel('Could not load due cards:') },
  });
  useReloadOnWindowEvents(RELOAD_EVENTS, DUE_LIST_KEY);
  return { state: dueList.data ?? null, loading: dueList.isLoading };
}

function DueCardRow({ card, loadedAt, onOpen }: { card: NextDueCard; loadedAt: Date; onOpen: () => void }) {
  const { t } = useI18n();
  const due = relativeDueTime(card.dueAt, loadedAt);
  const tone = dueTone(card.dueAt, new Date());
  return (
    <button
      type="button"
      onClick={onOpen}
      data-testid="next-due-card"
      className="flex w-full min-w-0 items-start gap-3 rounded-xl border bg-card/60 px-3 py-2.5 text-left transition-colors outline-none hover:bg-accent focus-visible:ring-[3px] focus-visible:ring-ring/30"
    >
      <span
        aria-hidden="true"
        data-tone={tone}
        className={mergeClassNames('mt-1.5 size-2 shrink-0 rounded-full', DOT_COLOURS[tone])}
      />
      <span className="min-w-0 flex-1">
        <span className="block truncate text-xs text-muted-foreground">{card.deckName}</span>
        <span className="block truncate text-sm font-medium">{markdownToPlainText(card.front)}</span>
      </span>
      <span className="shrink-0 text-xs text-muted-foreground" data-testid="next-due-time">
        {'count' in due ? t(due.key, { count: due.count }) : t(due.key)}
      </span>
    </button>
  );
}

export function NextDueList({ onOpenLearn }: { onOpenLearn: () => void }) {
  const { t } = useI18n();
  const { state, loading } = useNextDueCards();
  return (
    <section className="flex flex-col gap-3" data-testid="next-due-list">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold">{t('right.nextDue')}</h2>
        {state !== null && (
          <span className="rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground" data-testid="next-due-count">
            {state.cards.length}
          </span>
        )}
      </div>
      {loading && state === null ? (
        <p className="text-sm text-muted-foreground">{t('right.loading')}</p>
      ) : state === null || state.cards.length === 0 ? (
        <div className="rounded-xl border border-dashed p-4 text-center">
          <p className="text-sm font-medium">{t('right.allDone')}</p>
          <p className="text-xs text-muted-foreground">{t('right.noneWaiting')}</p>
        </div>
      ) : (
        <div className="flex flex-col gap-2">
          {state.cards.map((card) => (
            <DueCardRow key={card.id} card={card} loadedAt={state.loadedAt} onOpen={onOpenLearn} />
          ))}
        </div>
      )}
      <Button variant="outline" className="w-full" onClick={onOpenLearn}>
        {t('right.showAll')}
        <ArrowRight aria-hidden="true" />
      </Button>
    </section>
  );
}

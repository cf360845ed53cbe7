import { X } from 'lucide-react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';

export interface BulkSelectionBarProps {
  active: boolean;
  visibleCount: number;
  totalCount: number;
  selectedCount: number;
  allVisibleSelected: boolean;
  deleting: boolean;
  onStart: () => void;
  onStop: () => void;
  onToggleVisible: () => void;
  onDelete: () => void;
}

export function BulkSelectionBar(props: BulkSelectionBarProps) {
  const { t } = useI18n();
  const { active, visibleCount, totalCount, selectedCount, allVisibleSelected, deleting } = props;

  if (!active) {
    const counts = { visible: visibleCount, total: totalCount };
    return (
      <div className="flex items-center justify-between gap-2 text-xs text-muted-foreground">
        <span>
          {totalCount === 1 ? t('decks.bulk.learningItems.countOne', counts) : t('decks.bulk.learningItems.countMany', counts)}
        </span>
        <Button variant="ghost" size="xs" onClick={props.onStart}>
          {t('decks.bulk.select')}
        </Button>
      </div>
    );
  }

  return (
    <div className="flex flex-wrap items-center gap-1.5 rounded-lg border bg-muted/40 px-2 py-1.5 text-xs">
      <Button
        variant="ghost"
        size="icon-xs"
        aria-label={t('decks.bulk.exitSelection')}
        title={t('decks.bulk.exitSelection')}
        disabled={deleting}
        onClick={props.onStop}
      >
        <X aria-hidden="true" />
      </Button>
      <span className="mr-auto font-medium">
        {selectedCount === 1
          ? t('decks.bulk.learningItems.selectedOne', { count: selectedCount })
          : t('decks.bulk.learningItems.selectedMany', { count: selectedCount })}
      </span>
      <Button variant="ghost" size="xs" disabled={deleting || visibleCount === 0} onClick={props.onToggleVisible}>
        {allVisibleSelected ? t('decks.bulk.deselectVisible') : t('decks.bulk.selectVisible')}
      </Button>
      <Button variant="destructive" size="xs" disabled={deleting || selectedCount === 0} onClick={props.onDelete}>
        {deleting ? t('decks.bulk.deleting') : t('decks.bulk.delete')}
      </Button>
    </div>
  );
}

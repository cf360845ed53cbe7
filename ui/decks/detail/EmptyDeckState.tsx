import { Layers } from 'lucide-react';
import { Button } from '../../components/Button';
import { useI18n } from '../../i18n';

export function EmptyDeckState({ onCreate }: { onCreate: () => void }) {
  const { t } = useI18n();
  return (
    <div className="flex flex-col items-center gap-4 rounded-2xl border border-dashed px-6 py-14 text-center">
      <Layers className="size-8 text-brand" aria-hidden="true" />
      <p className="text-sm text-muted-foreground">{t('decks.cards.empty')}</p>
      <Button onClick={onCreate}>{t('decks.cards.createFirst')}</Button>
    </div>
  );
}

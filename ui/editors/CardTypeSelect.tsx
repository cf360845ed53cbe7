import { Lock } from 'lucide-react';
import { useId } from 'react';
import { type CardType, isCardType } from '../notes/content';
import { useI18n } from '../i18n';
import { Badge } from './EditorHeading';
import { CARD_TYPE_OPTIONS, cardTypeOption } from './form/cardTypeOptions';

export interface CardTypeSelectProps {
  value: CardType;
  locked: boolean;
  onChange: (type: CardType) => void;
}

export function CardTypeSelect({ value, locked, onChange }: CardTypeSelectProps) {
  const { t } = useI18n();
  const selectId = useId();
  return (
    <section className="flex flex-col gap-2 rounded-xl border bg-muted/20 p-4">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <label htmlFor={selectId} className="text-sm font-semibold">
            {t('cardTypes.title')}
          </label>
          <p className="text-xs text-muted-foreground">{t('cardTypes.subtitle')}</p>
        </div>
        {locked && (
          <Badge>
            <Lock className="mr-1 size-3" aria-hidden="true" />
            {t('cardTypes.locked')}
          </Badge>
        )}
      </div>
      <select
        id={selectId}
        value={value}
        disabled={locked}
        onChange={(event) => {
          if (isCardType(event.target.value)) onChange(event.target.value);
        }}
        className="h-9 rounded-lg border border-input bg-background px-3 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:opacity-70"
      >
        {CARD_TYPE_OPTIONS.map((option) => (
          <option key={option.type} value={option.type}>
            {t(option.labelKey)}
          </option>
        ))}
      </select>
      <p className="text-sm text-muted-foreground" data-slot="card-type-description">
        {t(cardTypeOption(value).descriptionKey)}
      </p>
    </section>
  );
}

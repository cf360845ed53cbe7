import { Trash2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Button } from '../../components/Button';
import { mergeClassNames } from '../../components/mergeClassNames';
import type { ImageOcclusionMask } from '../../notes/content';
import { useI18n } from '../../i18n';

export interface MaskListProps {
  masks: readonly ImageOcclusionMask[];
  selectedMaskId: string | null;
  onSelect: (id: string) => void;
  onChange: (masks: ImageOcclusionMask[]) => void;
}

const inputClass =
  'h-8 min-w-0 flex-1 rounded-md border border-input bg-background px-2.5 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30';

/** The masks newest first, each numbered by its place in mask order. */
export function MaskList({ masks, selectedMaskId, onSelect, onChange }: MaskListProps) {
  const { t } = useI18n();
  // Masks that were there when the list appeared; only a row added later takes the focus.
  const [known] = useState(() => new Set(masks.map((mask) => mask.id)));
  const newestId = masks.at(-1)?.id ?? null;

  if (masks.length === 0) return <p className="text-sm text-muted-foreground">{t('cardEditor.imageOcclusion.noMasks')}</p>;

  const change = (id: string, fields: Partial<ImageOcclusionMask>) =>
    onChange(masks.map((mask) => (mask.id === id ? { ...mask, ...fields } : mask)));

  return (
    <ol className="flex flex-col gap-2" data-slot="mask-list">
      {masks
        .map((mask, index) => ({ mask, number: index + 1 }))
        .reverse()
        .map(({ mask, number }) => (
          <MaskRow
            key={`${number}:${mask.id}`}
            mask={mask}
            number={number}
            selected={mask.id === selectedMaskId}
            focusHint={mask.id === newestId && mask.id === selectedMaskId && !known.has(mask.id)}
            onAppeared={() => known.add(mask.id)}
            onSelect={() => onSelect(mask.id)}
            onLabel={(label) => change(mask.id, { label })}
            onHint={(hint) => change(mask.id, { hint })}
            onDelete={() => onChange(masks.filter((other) => other.id !== mask.id))}
            labels={{
              label: t('cardEditor.imageOcclusion.maskLabelPlaceholder'),
              hint: t('cardEditor.imageOcclusion.hintPlaceholder'),
              delete: t('cardEditor.imageOcclusion.deleteMask'),
            }}
          />
        ))}
    </ol>
  );
}

interface MaskRowProps {
  mask: ImageOcclusionMask;
  number: number;
  selected: boolean;
  focusHint: boolean;
  onAppeared: () => void;
  onSelect: () => void;
  onLabel: (label: string) => void;
  onHint: (hint: string) => void;
  onDelete: () => void;
  labels: { label: string; hint: string; delete: string };
}

function MaskRow({ mask, number, selected, focusHint, onAppeared, onSelect, onLabel, onHint, onDelete, labels }: MaskRowProps) {
  const hintRef = useRef<HTMLInputElement>(null);
  const focusOnMount = useRef(focusHint);
  const appeared = useRef(onAppeared);
  useEffect(() => {
    // Without scrolling: the dialog would move the image under the pointer that just drew.
    if (focusOnMount.current) hintRef.current?.focus({ preventScroll: true });
    appeared.current();
    // Once per row: a row is added once.
  }, []);

  return (
    <li
      className={mergeClassNames('flex flex-col gap-1.5 rounded-lg border p-2', selected && 'border-primary bg-primary/5')}
      data-slot="mask-row"
      data-selected={selected}
    >
      <div className="flex items-center gap-2">
        <button
          type="button"
          onClick={onSelect}
          aria-pressed={selected}
          className={mergeClassNames(
            'flex size-7 shrink-0 items-center justify-center rounded-md border text-xs font-semibold',
            selected ? 'border-primary bg-primary-fill text-primary-foreground' : 'text-muted-foreground hover:bg-muted',
          )}
        >
          {number}
        </button>
        <input
          type="text"
          value={mask.label}
          placeholder={labels.label}
          aria-label={labels.label}
          onFocus={onSelect}
          onChange={(event) => onLabel(event.target.value)}
          className={inputClass}
        />
        <Button type="button" variant="ghost" size="icon-sm" title={labels.delete} aria-label={labels.delete} onClick={onDelete}>
          <Trash2 aria-hidden="true" />
        </Button>
      </div>
      <input
        ref={hintRef}
        type="text"
        value={mask.hint ?? ''}
        placeholder={labels.hint}
        aria-label={labels.hint}
        onFocus={onSelect}
        onChange={(event) => onHint(event.target.value)}
        className={mergeClassNames(inputClass, 'ml-9 flex-none')}
      />
    </li>
  );
}

import { ImagePlus, X } from 'lucide-react';
import { type DragEvent, type ReactNode, useRef, useState } from 'react';
import type { CardMedia } from '../../data/cardMedia';
import { mergeClassNames } from '../../components/mergeClassNames';
import { useI18n } from '../../i18n';
import { MediaImage } from '../../notes/rendering';
import { IMAGE_PICKER_ACCEPT, acceptedImageFiles } from './acceptedImageFiles';
import { PendingImage } from './PendingImage';

export interface ImageAttachmentZoneProps {
  sideLabel: string;
  existing: readonly CardMedia[];
  pending: readonly File[];
  onFilesAdded: (files: File[]) => void;
  onPendingRemoved: (index: number) => void;
  onExistingRemoved: (media: CardMedia) => void;
}

function Thumbnail({ label, onRemove, children }: { label: string; onRemove: () => void; children: ReactNode }) {
  return (
    <div className="group relative" data-slot="attached-image">
      {children}
      <button
        type="button"
        aria-label={label}
        title={label}
        onClick={onRemove}
        className="absolute -top-2 -right-2 flex size-6 items-center justify-center rounded-full border bg-background text-muted-foreground shadow-sm hover:text-destructive"
      >
        <X className="size-3.5" aria-hidden="true" />
      </button>
    </div>
  );
}

export function ImageAttachmentZone(props: ImageAttachmentZoneProps) {
  const { t } = useI18n();
  const inputRef = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(false);

  const addFrom = (files: FileList | null) => {
    const accepted = acceptedImageFiles(files ?? []);
    if (accepted.length > 0) props.onFilesAdded(accepted);
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    addFrom(event.dataTransfer.files);
  };

  const hasImages = props.existing.length > 0 || props.pending.length > 0;

  return (
    <section className="flex flex-col gap-2">
      <p className="text-xs font-medium text-muted-foreground">
        {t('cardEditor.images')} · {props.sideLabel}
      </p>
      {hasImages && (
        <div className="flex flex-wrap gap-3 pt-2">
          {props.existing.map((media) => (
            <Thumbnail key={media.id} label={media.originalName} onRemove={() => props.onExistingRemoved(media)}>
              <MediaImage media={media} className="h-20 w-auto max-w-40" />
            </Thumbnail>
          ))}
          {props.pending.map((file, index) => (
            <Thumbnail key={`${index}:${file.name}`} label={file.name} onRemove={() => props.onPendingRemoved(index)}>
              <PendingImage file={file} className="h-20 w-auto max-w-40" />
            </Thumbnail>
          ))}
        </div>
      )}
      <button
        type="button"
        onClick={() => inputRef.current?.click()}
        onDragOver={(event) => {
          event.preventDefault();
          setDragging(true);
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={onDrop}
        className={mergeClassNames(
          'flex items-center gap-3 rounded-lg border border-dashed px-4 py-3 text-left transition-colors hover:bg-muted/50',
          dragging && 'border-primary bg-primary/5',
        )}
        data-slot="image-drop-zone"
      >
        <ImagePlus className="size-5 shrink-0 text-muted-foreground" aria-hidden="true" />
        <span className="flex flex-col">
          <span className="text-sm font-medium">{t('cardEditor.imageDropPrimary')}</span>
          <span className="text-xs text-muted-foreground">{t('cardEditor.imageDropHint')}</span>
        </span>
      </button>
      <input
        ref={inputRef}
        type="file"
        accept={IMAGE_PICKER_ACCEPT}
        multiple
        hidden
        onChange={(event) => {
          addFrom(event.target.files);
          // Cleared so that picking the same file again is a change too.
          event.target.value = '';
        }}
      />
    </section>
  );
}

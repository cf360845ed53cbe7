import { useId } from 'react';
import type { CardMedia } from '../../data/cardMedia';
import { MarkdownEditor } from '../markdown/MarkdownEditor';
import { ImageAttachmentZone } from './ImageAttachmentZone';

export interface CardSideFieldProps {
  label: string;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
  autoFocus?: boolean;
  existing: readonly CardMedia[];
  pending: readonly File[];
  onFilesAdded: (files: File[]) => void;
  onPendingRemoved: (index: number) => void;
  onExistingRemoved: (media: CardMedia) => void;
}

/** One side of a card: its markdown text and its images. */
export function CardSideField(props: CardSideFieldProps) {
  const textId = useId();
  return (
    <div className="flex flex-col gap-2">
      <label htmlFor={textId} className="text-sm font-medium">
        {props.label}
      </label>
      <MarkdownEditor
        id={textId}
        value={props.value}
        onChange={props.onChange}
        rows={6}
        placeholder={props.placeholder}
        autoFocus={props.autoFocus}
      />
      <ImageAttachmentZone
        sideLabel={props.label}
        existing={props.existing}
        pending={props.pending}
        onFilesAdded={props.onFilesAdded}
        onPendingRemoved={props.onPendingRemoved}
        onExistingRemoved={props.onExistingRemoved}
      />
    </div>
  );
}

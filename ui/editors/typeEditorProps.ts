import type { CardMedia } from '../data/cardMedia';

export type EditorMode = 'edit' | 'preview';

/** What the dialog hands every type editor; each uses the parts its type needs. */
export interface TypeEditorProps {
  mode: EditorMode;
  front: string;
  back: string;
  existingFront: readonly CardMedia[];
  existingBack: readonly CardMedia[];
  pendingFront: readonly File[];
  pendingBack: readonly File[];
  onFrontChange: (text: string) => void;
  onBackChange: (text: string) => void;
  onFrontFilesAdded: (files: File[]) => void;
  onBackFilesAdded: (files: File[]) => void;
  onFrontPendingRemoved: (index: number) => void;
  onBackPendingRemoved: (index: number) => void;
  onExistingRemoved: (media: CardMedia) => void;
}

import { useCallback, useMemo, useState } from 'react';
import type { CardMedia, CardSide } from '../../data/cardMedia';

export interface MediaDraft {
  frontFiles: File[];
  backFiles: File[];
  removedMedia: CardMedia[];
  existingFront: CardMedia[];
  existingBack: CardMedia[];
  addFiles: (side: CardSide, files: readonly File[]) => void;
  removePending: (side: CardSide, index: number) => void;
  removeExisting: (media: CardMedia) => void;
  reset: () => void;
}

interface DraftState {
  frontFiles: File[];
  backFiles: File[];
  removedMedia: CardMedia[];
}

const EMPTY: DraftState = { frontFiles: [], backFiles: [], removedMedia: [] };
const filesKey = (side: CardSide) => (side === 'front' ? 'frontFiles' : 'backFiles');

/** Images picked for a card (stored only at save) and stored images marked for removal. */
export function useMediaDraft(frontMedia: readonly CardMedia[], backMedia: readonly CardMedia[]): MediaDraft {
  const [draft, setDraft] = useState<DraftState>(EMPTY);

  const addFiles = useCallback((side: CardSide, files: readonly File[]) => {
    if (files.length === 0) return;
    setDraft((current) => ({ ...current, [filesKey(side)]: [...current[filesKey(side)], ...files] }));
  }, []);

  const removePending = useCallback((side: CardSide, index: number) => {
    setDraft((current) => ({ ...current, [filesKey(side)]: current[filesKey(side)].filter((_, at) => at !== index) }));
  }, []);

  const removeExisting = useCallback((media: CardMedia) => {
    setDraft((current) =>
      current.removedMedia.some((removed) => removed.id === media.id)
        ? current
        : { ...current, removedMedia: [...current.removedMedia, media] },
    );
  }, []);

  const reset = useCallback(() => setDraft(EMPTY), []);

  const existing = useMemo(() => {
    const removed = new Set(draft.removedMedia.map((media) => media.id));
    return {
      existingFront: frontMedia.filter((media) => !removed.has(media.id)),
      existingBack: backMedia.filter((media) => !removed.has(media.id)),
    };
  }, [draft.removedMedia, frontMedia, backMedia]);

  return { ...draft, ...existing, addFiles, removePending, removeExisting, reset };
}

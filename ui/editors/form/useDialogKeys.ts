import { useEffect, useRef } from 'react';
import { dialogKeyDecision, elementTakesEnter, isOneLineInput } from './dialogKeys';

export interface DialogKeyOptions {
  open: boolean;
  saving: boolean;
  canSave: boolean;
  onClose: () => void;
  onSave: () => void;
}

/** Escape and Enter for the whole window while the dialog is open. */
export function useDialogKeys(options: DialogKeyOptions): void {
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });

  useEffect(() => {
    if (!options.open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const { saving, canSave, onClose, onSave } = latest.current;
      const target = event.target instanceof Element ? event.target : null;
      const decision = dialogKeyDecision(
        {
          key: event.key,
          ctrlKey: event.ctrlKey,
          metaKey: event.metaKey,
          repeat: event.repeat,
          targetTakesEnter: elementTakesEnter(target),
          targetIsOneLineInput: isOneLineInput(target),
        },
        { saving, canSave },
      );
      if (decision.preventDefault) event.preventDefault();
      if (decision.action === 'close') onClose();
      if (decision.action === 'save') onSave();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [options.open]);
}

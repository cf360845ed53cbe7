import { useEffect, useRef } from 'react';
import { triggersPrimaryAction } from './enterPrimaryAction';

export interface EnterPrimaryAction {
  enabled: boolean;
  onPrimaryAction: () => void;
}

export function useEnterPrimaryAction({ enabled, onPrimaryAction }: EnterPrimaryAction): void {
  const action = useRef(onPrimaryAction);
  useEffect(() => {
    action.current = onPrimaryAction;
  });

  useEffect(() => {
    if (!enabled) return;
    const handleKeyDown = (event: KeyboardEvent) => {
      if (!triggersPrimaryAction(event)) return;
      event.preventDefault();
      action.current();
    };
    window.addEventListener('keydown', handleKeyDown);
    return () => window.removeEventListener('keydown', handleKeyDown);
  }, [enabled]);
}

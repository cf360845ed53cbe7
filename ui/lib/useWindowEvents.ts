import { useEffect } from 'react';

// `names` should be a constant list; `listener` a stable callback.
export function useWindowEvents(names: readonly string[], listener: () => void): void {
  useEffect(() => {
    for (const name of names) window.addEventListener(name, listener);
    return () => {
      for (const name of names) window.removeEventListener(name, listener);
    };
  }, [names, listener]);
}

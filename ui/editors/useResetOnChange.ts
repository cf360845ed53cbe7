import { type Dispatch, type SetStateAction, useState } from 'react';

/**
 * State that returns to its start value whenever one of the watched values changes (compared by
 * identity), decided during render so that a stale value is never drawn.
 */
export function useResetOnChange<T>(initial: T, watched: readonly unknown[]): [T, Dispatch<SetStateAction<T>>] {
  const [value, setValue] = useState(initial);
  const [seen, setSeen] = useState(watched);
  if (seen.length !== watched.length || seen.some((item, index) => !Object.is(item, watched[index]))) {
    setSeen(watched);
    setValue(initial);
  }
  return [value, setValue];
}

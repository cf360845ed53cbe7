// Only the newest request is current: a slow earlier load can never overwrite the result of a newer one.
export interface RequestTickets {
  // Starts a request; the returned check tells whether it is still the newest.
  next(): () => boolean;
  // Makes every request started so far stale, e.g. when the view goes away.
  retireAll(): void;
}

export function createRequestTickets(): RequestTickets {
  let newest = 0;
  return {
    next() {
      newest += 1;
      const ticket = newest;
      return () => ticket === newest;
    },
    retireAll() {
      newest += 1;
    },
  };
}

import sharedConstants from '../platform/sharedConstants.json';

// Background reads (the figures views refresh after a change) go to the host's read-only connections,
// which serve as many side by side as there are readers (the count host and page share). Never more are
// in flight, so waiting reads queue here rather than take up every request the page has open to its
// host: a rating is sent at once.
export const BACKGROUND_READERS = sharedConstants.backgroundReaders;

export interface BackgroundLane {
  run<T>(statement: () => Promise<T>): Promise<T>;
  /** Runs `work` while no waiting read is sent; reads already sent go on. */
  holding<T>(work: () => Promise<T>): Promise<T>;
}

export function createBackgroundLane(limit: number = BACKGROUND_READERS): BackgroundLane {
  let inFlight = 0;
  let holds = 0;
  const waiting: Array<() => void> = [];
  const sendWaiting = () => {
    while (holds === 0 && inFlight < limit && waiting.length > 0) {
      inFlight += 1;
      waiting.shift()!();
    }
  };
  return {
    async run(statement) {
      if (inFlight < limit && holds === 0) inFlight += 1;
      else await new Promise<void>((start) => waiting.push(start));
      try {
        return await statement();
      } finally {
        inFlight -= 1;
        sendWaiting();
      }
    },
    async holding(work) {
      holds += 1;
      try {
        return await work();
      } finally {
        holds -= 1;
        sendWaiting();
      }
    },
  };
}

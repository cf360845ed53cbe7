// Two lanes on the page's one connection. Background reads (the figures views refresh after a change)
// are sent one at a time and only while no other statement is in flight or about to follow; so a rating
// never waits behind a queue of refresh reads, at most behind the one already sent.
export interface ReadLanes {
  // Runs a statement of the ordinary lane; the background lane waits while any is in flight.
  foreground<T>(statement: () => Promise<T>): Promise<T>;
  background<T>(statement: () => Promise<T>): Promise<T>;
}

// A macrotask, so that a statement issued right after the previous one's answer still counts as following it.
function afterCurrentTask(callback: () => void): void {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    callback();
  };
  channel.port2.postMessage(null);
}

export function createReadLanes(): ReadLanes {
  let foregroundInFlight = 0;
  let backgroundBusy = false;
  let pumpScheduled = false;
  const waiting: Array<() => void> = [];

  const idle = () => foregroundInFlight === 0 && !backgroundBusy;
  const pump = () => {
    if (pumpScheduled || !idle() || waiting.length === 0) return;
    pumpScheduled = true;
    afterCurrentTask(() => {
      pumpScheduled = false;
      if (!idle() || waiting.length === 0) return;
      backgroundBusy = true;
      waiting.shift()!();
    });
  };

  return {
    async foreground(statement) {
      foregroundInFlight += 1;
      try {
        return await statement();
      } finally {
        foregroundInFlight -= 1;
        pump();
      }
    },
    async background(statement) {
      await new Promise<void>((start) => {
        waiting.push(start);
        pump();
      });
      try {
        return await statement();
      } finally {
        backgroundBusy = false;
        pump();
      }
    },
  };
}

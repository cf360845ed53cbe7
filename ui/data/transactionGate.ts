// The page has one connection, fed one statement at a time in the order sent. A transaction on it
// spans several statements, so while one is open every other statement of the page waits at this
// gate: none of them can land inside it, be undone by its rollback or begin a second one.

export interface TransactionGate {
  /** Sends at once while no transaction is open or waiting; otherwise after it ends. */
  statement<T>(send: () => Promise<T>): Promise<T>;
  /** Runs `work` alone on the connection, once the transactions before it have ended. */
  transaction<T>(work: () => Promise<T>): Promise<T>;
}

export function createTransactionGate(): TransactionGate {
  // Settles when the last transaction asked for has ended; null while none is open or waiting.
  let last: Promise<void> | null = null;

  return {
    async statement(send) {
      while (last !== null) await last;
      return send();
    },
    async transaction(work) {
      const before = last;
      let end = () => {};
      const ended = new Promise<void>((resolve) => (end = resolve));
      last = ended;
      try {
        if (before !== null) await before;
        return await work();
      } finally {
        if (last === ended) last = null;
        end();
      }
    },
  };
}

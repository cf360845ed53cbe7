// Kills the test host at one of the page's requests to it, at one moment of that request: the kill
// tests of the page's flows walk every request of a flow this way.

export type KillPhase = 'before it is sent' | 'while it is under way' | 'once it is answered';
export const KILL_PHASES: readonly KillPhase[] = ['before it is sent', 'while it is under way', 'once it is answered'];

export interface ArmedKill {
  requests: () => number;
  killed: () => boolean;
}

// Counts the page's requests to its host; the one numbered `killAt` is met by `kill`.
export function armRequestKill(kill: () => Promise<unknown>, killAt: number, phase: KillPhase): ArmedKill {
  const routed = globalThis.fetch;
  let sent = 0;
  let killed = false;
  globalThis.fetch = async (input, init) => {
    const index = sent;
    sent += 1;
    if (index !== killAt) return routed(input, init);
    killed = true;
    if (phase === 'before it is sent') {
      await kill();
      return routed(input, init);
    }
    const answer = routed(input, init);
    if (phase === 'once it is answered') await answer.catch(() => undefined);
    else answer.catch(() => undefined);
    await kill();
    return answer;
  };
  return { requests: () => sent, killed: () => killed };
}

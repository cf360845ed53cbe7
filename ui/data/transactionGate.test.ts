import { describe, expect, it } from 'vitest';
import { createTransactionGate } from './transactionGate';

// A statement that records when it was sent and ends when the test lets it.
function recorder() {
  const sent: string[] = [];
  const pending = new Map<string, () => void>();
  const send = (name: string) => () => {
    sent.push(name);
    return new Promise<string>((resolve) => pending.set(name, () => resolve(name)));
  };
  const finish = async (name: string) => {
    pending.get(name)!();
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { sent, send, finish };
}

describe('the transaction gate', () => {
  it('sends statements at once while no transaction is open', async () => {
    const gate = createTransactionGate();
    const { sent, send, finish } = recorder();
    const first = gate.statement(send('a'));
    const second = gate.statement(send('b'));
    expect(sent).toEqual(['a', 'b']);
    await finish('a');
    await finish('b');
    expect(await Promise.all([first, second])).toEqual(['a', 'b']);
  });

  it('holds every statement sent during a transaction until it ends, whether it succeeds or fails', async () => {
    for (const outcome of ['commits', 'fails'] as const) {
      const gate = createTransactionGate();
      const { sent, send, finish } = recorder();
      const transaction = gate
        .transaction(async () => {
          await send('begin')();
          await send('write')();
          if (outcome === 'fails') throw new Error('refused');
        })
        .catch(() => undefined);
      const waiting = gate.statement(send('other'));
      await finish('begin');
      expect(sent, outcome).toEqual(['begin', 'write']);
      await finish('write');
      await transaction;
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(sent, outcome).toEqual(['begin', 'write', 'other']);
      await finish('other');
      expect(await waiting).toBe('other');
    }
  });

  it('runs transactions one after another, in the order asked', async () => {
    const gate = createTransactionGate();
    const { sent, send, finish } = recorder();
    const first = gate.transaction(() => send('first')());
    const second = gate.transaction(() => send('second')());
    const after = gate.statement(send('after'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(sent).toEqual(['first']);
    await finish('first');
    expect(sent).toEqual(['first', 'second']);
    await finish('second');
    expect(sent).toEqual(['first', 'second', 'after']);
    await finish('after');
    expect(await Promise.all([first, second, after])).toEqual(['first', 'second', 'after']);
  });
});

import { describe, expect, it } from 'vitest';
import { createReadLanes } from './readLanes';

// A statement whose answer the test releases, recording when it was sent.
function controlledStatement(log: string[], name: string) {
  let answer = () => {};
  let markSent = () => {};
  const sent = new Promise<void>((resolve) => {
    markSent = resolve;
  });
  const run = () =>
    new Promise<string>((resolve) => {
      log.push(name);
      markSent();
      answer = () => resolve(name);
    });
  return { run, sent, answer: () => answer() };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

describe('read lanes on the one connection', () => {
  it('sends background reads one at a time and holds them while another statement is in flight', async () => {
    const lanes = createReadLanes();
    const log: string[] = [];
    const first = controlledStatement(log, 'refresh-1');
    const second = controlledStatement(log, 'refresh-2');
    const rating = controlledStatement(log, 'rating');
    const readings = [lanes.background(() => first.run()), lanes.background(() => second.run())];
    await first.sent;
    const rated = lanes.foreground(() => rating.run());
    await settle();
    expect(log).toEqual(['refresh-1', 'rating']);

    first.answer();
    await settle();
    expect(log).toEqual(['refresh-1', 'rating']);
    rating.answer();
    await second.sent;
    second.answer();
    expect(await Promise.all([rated, ...readings])).toEqual(['rating', 'refresh-1', 'refresh-2']);
  });

  it('lets a statement that follows the previous answer at once go before waiting background reads', async () => {
    const lanes = createReadLanes();
    const log: string[] = [];
    const refresh = controlledStatement(log, 'refresh');
    const step1 = controlledStatement(log, 'rating-1');
    const step2 = controlledStatement(log, 'rating-2');
    const rated = lanes.foreground(() => step1.run()).then(() => lanes.foreground(() => step2.run()));
    const reading = lanes.background(() => refresh.run());
    await step1.sent;
    step1.answer();
    await step2.sent;
    expect(log).toEqual(['rating-1', 'rating-2']);
    step2.answer();
    await refresh.sent;
    refresh.answer();
    await Promise.all([rated, reading]);
    expect(log).toEqual(['rating-1', 'rating-2', 'refresh']);
  });
});

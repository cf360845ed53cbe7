import { describe, expect, it } from 'vitest';
import { createBackgroundLane } from './readLanes';

// A statement whose answer (or failure) the test releases, recording when it was sent.
function controlledStatement(log: string[], name: string) {
  let answer = () => {};
  let fail = () => {};
  const run = () =>
    new Promise<string>((resolve, reject) => {
      log.push(name);
      answer = () => resolve(name);
      fail = () => reject(new Error(name));
    });
  return { run, answer: () => answer(), fail: () => fail() };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

describe('the background lane', () => {
  it('sends reads up to its limit at once and each further one as an earlier one ends, failed or not', async () => {
    const lane = createBackgroundLane(2);
    const log: string[] = [];
    const reads = ['a', 'b', 'c', 'd'].map((name) => controlledStatement(log, name));
    const results = reads.map((read) => lane.run(() => read.run()).catch((error: Error) => `failed ${error.message}`));
    await settle();
    expect(log).toEqual(['a', 'b']);

    reads[1].fail();
    await settle();
    expect(log).toEqual(['a', 'b', 'c']);
    reads[0].answer();
    await settle();
    expect(log).toEqual(['a', 'b', 'c', 'd']);
    reads[2].answer();
    reads[3].answer();
    expect(await Promise.all(results)).toEqual(['a', 'failed b', 'c', 'd']);

    // Every slot is free again.
    const later = ['e', 'f'].map((name) => controlledStatement(log, name));
    const laterResults = later.map((read) => lane.run(() => read.run()));
    await settle();
    expect(log.slice(4)).toEqual(['e', 'f']);
    later.forEach((read) => read.answer());
    expect(await Promise.all(laterResults)).toEqual(['e', 'f']);
  });

  it('sends no further read while it is held, lets the ones sent go on, and sends the waiting ones once released', async () => {
    const lane = createBackgroundLane(2);
    const log: string[] = [];
    const reads = ['a', 'b', 'c'].map((name) => controlledStatement(log, name));
    const first = lane.run(() => reads[0].run());
    let release = () => {};
    const held = lane.holding(() => new Promise<string>((resolve) => (release = () => resolve('held'))));
    const waiting = reads.slice(1).map((read) => lane.run(() => read.run()));
    await settle();
    expect(log).toEqual(['a']);
    reads[0].answer();
    expect(await first).toBe('a');
    await settle();
    expect(log).toEqual(['a']);

    release();
    expect(await held).toBe('held');
    await settle();
    expect(log).toEqual(['a', 'b', 'c']);
    reads.slice(1).forEach((read) => read.answer());
    expect(await Promise.all(waiting)).toEqual(['b', 'c']);
  });
});

import { describe, expect, it } from 'vitest';
import { createRequestTickets } from './requestTickets';

describe('request tickets', () => {
  it('keeps only the newest request current, and none after retiring', () => {
    const tickets = createRequestTickets();
    const first = tickets.next();
    const second = tickets.next();
    expect([first(), second()]).toEqual([false, true]);
    tickets.retireAll();
    expect(second()).toBe(false);
  });
});

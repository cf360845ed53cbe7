import { describe, expect, it } from 'vitest';
import { messageOf } from './messageOf';

describe('messageOf', () => {
  it.each([
    ['an error', new Error('Deck fehlt'), 'Deck fehlt', 'Deck fehlt'],
    ['an error of a subclass', new TypeError('kaputt'), 'kaputt', 'kaputt'],
    ["a host command's plain text", 'Datenbankdatei wurde nicht gefunden: x', 'Datenbankdatei wurde nicht gefunden: x', null],
    ['an error without a message', new Error(''), null, null],
    ['an empty string', '', null, null],
    ['an object', { message: 'not an error' }, null, null],
    ['nothing', undefined, null, null],
  ])('reads %s', (_, failure, anyText, pageText) => {
    expect(messageOf(failure)).toBe(anyText);
    expect(messageOf(failure, { hostText: false })).toBe(pageText);
  });
});

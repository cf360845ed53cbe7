import { describe, expect, it } from 'vitest';
import { decodeImportFileText } from './importFileText';

const utf8 = (text: string) => new TextEncoder().encode(text);

describe('decodeImportFileText', () => {
  it.each([
    ['UTF-8 with umlauts', utf8('deck;front\nÄrzte;Größe €'), 'deck;front\nÄrzte;Größe €'],
    ['UTF-8 with a byte-order mark, which stays for the parser', utf8('\uFEFFdeck;front'), '\uFEFFdeck;front'],
    // The quotes and the euro sign (0x80-0x9F) are checked in the browser: Node reads them as Latin-1.
    ['Windows-1252 umlauts and sharp s', Uint8Array.from([0x4d, 0xe4, 0x64, 0x3b, 0xdf, 0xd6]), 'Mäd;ßÖ'],
    ['a UTF-8 text cut inside a character', Uint8Array.from([0x61, 0xc3]), 'aÃ'],
  ])('reads %s', (_name, bytes, text) => {
    expect(decodeImportFileText(bytes)).toBe(text);
  });
});

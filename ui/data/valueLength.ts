import sharedConstants from '../platform/sharedConstants.json';

/** Longest text, in UTF-8 bytes, that the host's SQL connection reads or writes as one value (the limit host and page share). */
export const MAX_VALUE_BYTES = sharedConstants.maxValueMebibytes * 1024 * 1024;

/** Longest question or answer of one card, in UTF-8 bytes, wherever a card text comes in (the host holds the same). */
export const MAX_CARD_TEXT_MEBIBYTES = sharedConstants.maxCardTextMebibytes;
export const MAX_CARD_TEXT_BYTES = MAX_CARD_TEXT_MEBIBYTES * 1024 * 1024;

/** The UTF-8 length of a text (a lone surrogate becomes U+FFFD), counted without encoding it. */
export function utf8Length(text: string): number {
  let length = 0;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80) length += 1;
    else if (unit < 0x800) length += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && index + 1 < text.length) {
      const next = text.charCodeAt(index + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        length += 4;
        index += 1;
      } else length += 3;
    } else length += 3;
  }
  return length;
}

/** True when the text fits `limit` bytes, by default one value the host stores and reads back. */
export function fitsOneValue(text: string, limit = MAX_VALUE_BYTES): boolean {
  // Short texts fit whatever their characters.
  if (text.length * 3 <= limit) return true;
  return utf8Length(text) <= limit;
}

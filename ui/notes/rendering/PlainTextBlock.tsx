import { leadingPart } from './plainText';

// Characters per part of a long text. Each part is laid out only while it is on screen, so a text of
// megabytes opens as fast as a short one; a part out of view keeps an estimated height.
const PART_LENGTH = 4000;

// Where the part starting at `at` ends: after a line break or a space in its second half where there is one,
// so the parts' own line breaks fall where the text would break anyway; never inside a surrogate pair.
function partEnd(text: string, at: number): number {
  const end = at + PART_LENGTH;
  if (end >= text.length) return text.length;
  const tail = text.slice(at + PART_LENGTH / 2, end);
  const breakAt = Math.max(tail.lastIndexOf('\n'), tail.lastIndexOf(' '));
  if (breakAt >= 0) return at + PART_LENGTH / 2 + breakAt + 1;
  return at + leadingPart(text.slice(at, end), PART_LENGTH).length;
}

function partsOf(text: string): string[] {
  const parts: string[] = [];
  for (let at = 0; at < text.length;) {
    const end = partEnd(text, at);
    parts.push(text.slice(at, end));
    at = end;
  }
  return parts;
}

/** A text shown as written, line breaks kept; its text content is exactly `text`. */
export function PlainTextBlock({ text }: { text: string }) {
  if (text.length <= PART_LENGTH) {
    return (
      <p className="my-2 whitespace-pre-wrap" data-slot="plain-text">
        {text}
      </p>
    );
  }
  return (
    <p className="my-2 whitespace-pre-wrap" data-slot="plain-text">
      {partsOf(text).map((part, index) => (
        <span key={index} className="block [content-visibility:auto] [contain-intrinsic-size:auto_40rem]">
          {part}
        </span>
      ))}
    </p>
  );
}

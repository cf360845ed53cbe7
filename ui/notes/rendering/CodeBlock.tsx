import type { ReactNode } from 'react';
import { childrenText, codeBlockLines } from './codeBlockText';

/** A fenced code block with numbered lines, always dark; no syntax highlighting. */
export function CodeBlock({ children }: { children?: ReactNode }) {
  const lines = codeBlockLines(childrenText(children));
  return (
    <div className="my-3 overflow-hidden rounded-lg border border-white/10 bg-[#17181c] text-left" data-slot="code-block">
      <div className="h-[1.75rem] border-b border-white/10 bg-white/[0.03]" />
      <div className="overflow-x-auto py-2 font-mono text-[13px] leading-[1.5rem] text-zinc-100">
        {lines.map((line, index) => (
          <div className="flex min-w-max" key={index}>
            <span
              aria-hidden="true"
              className="w-[3.25rem] shrink-0 pr-4 text-right text-xs leading-[1.5rem] text-zinc-500 select-none"
            >
              {index + 1}
            </span>
            <span className="pr-4 whitespace-pre">{line === '' ? ' ' : line}</span>
          </div>
        ))}
      </div>
    </div>
  );
}

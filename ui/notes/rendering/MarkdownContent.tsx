import 'katex/dist/katex.min.css';
import type { MouseEvent } from 'react';
import Markdown, { type Components, type Options } from 'react-markdown';
import rehypeKatex from 'rehype-katex';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import { mergeClassNames } from '../../components/mergeClassNames';
import { RenderErrorBoundary } from '../../components/RenderErrorBoundary';
import { CardRenderError } from './CardRenderError';
import { CodeBlock } from './CodeBlock';
import { fitsMarkdownBudget } from './markdownBudget';
import { PlainTextBlock } from './PlainTextBlock';

const REMARK_PLUGINS: Options['remarkPlugins'] = [remarkGfm, remarkMath];
// A formula KaTeX cannot read is shown as its source in this colour; the rest of the card still renders.
// Sizes a formula gives itself (\rule, \kern) are capped, so a formula cannot grow its card without bound.
const REHYPE_PLUGINS: Options['rehypePlugins'] = [[rehypeKatex, { errorColor: '#cc0000', maxSize: 40 }]];

// Footnote references and back-links point into the same text; the same card may be drawn twice on
// a page, so the target is looked up inside this text only, and the window never navigates.
function scrollWithinCard(event: MouseEvent<HTMLAnchorElement>): void {
  event.preventDefault();
  const id = fragmentId(event.currentTarget.hash);
  const text = event.currentTarget.closest('[data-slot="markdown"]');
  if (id) text?.querySelector(`[id="${CSS.escape(id)}"]`)?.scrollIntoView({ block: 'nearest' });
}

// A malformed escape in a hand-written address leads nowhere rather than failing the click.
function fragmentId(hash: string): string | null {
  try {
    return decodeURIComponent(hash.slice(1));
  } catch {
    return null;
  }
}

// Raw HTML is left to react-markdown, which shows it as text; addresses go through its default filter.
const COMPONENTS: Components = {
  p: ({ node: _node, ...props }) => <p className="my-2 whitespace-pre-wrap" {...props} />,
  ul: ({ node: _node, className, ...props }) => (
    <ul className={mergeClassNames('my-2 list-disc space-y-1 pl-6', className)} {...props} />
  ),
  ol: ({ node: _node, className, ...props }) => (
    <ol className={mergeClassNames('my-2 list-decimal space-y-1 pl-6', className)} {...props} />
  ),
  blockquote: ({ node: _node, ...props }) => (
    <blockquote className="my-2 border-l-4 border-primary pl-3 text-muted-foreground" {...props} />
  ),
  a: ({ node: _node, ...props }) =>
    props.href?.startsWith('#') ? (
      <a {...props} onClick={scrollWithinCard} className="text-primary underline underline-offset-2" />
    ) : (
      <a {...props} target="_blank" rel="noreferrer" className="text-primary underline underline-offset-2" />
    ),
  code: ({ node: _node, className, ...props }) => (
    <code
      className={mergeClassNames(
        'rounded-md bg-foreground/[0.07] px-1.5 py-0.5 font-mono text-[0.9em] font-medium text-violet-700 dark:text-violet-300',
        className,
      )}
      {...props}
    />
  ),
  pre: ({ children }) => <CodeBlock>{children}</CodeBlock>,
  table: ({ node: _node, ...props }) => (
    <div className="my-3 overflow-x-auto">
      <table className="w-full border-collapse text-sm" {...props} />
    </div>
  ),
  th: ({ node: _node, ...props }) => (
    <th className="border bg-foreground/[0.04] px-3 py-1.5 text-left font-semibold" {...props} />
  ),
  td: ({ node: _node, ...props }) => <td className="border px-3 py-1.5 align-top" {...props} />,
};

export interface MarkdownContentProps {
  content: string;
  className?: string;
}

/** Card text: CommonMark with the GitHub extensions and formulas; a text beyond the budget as plain text. */
export function MarkdownContent({ content, className }: MarkdownContentProps) {
  return (
    // The text paints only inside its own box, whatever it holds: a formula shifted or drawn far beyond it
    // (a negative kern, a lowered rule) is cut off there and never covers or takes the clicks of the controls
    // around it. A wide display formula scrolls inside instead.
    <div
      className={mergeClassNames(
        'min-w-0 break-words [overflow-wrap:anywhere] overflow-clip isolate [contain:paint] [&_.katex-display]:overflow-x-auto [&_.katex-display]:overflow-y-hidden',
        className,
      )}
      data-slot="markdown"
    >
      {fitsMarkdownBudget(content) ? (
        <RenderErrorBoundary
          key={content}
          logLabel="[TAVORI Zirer] Card text could not be rendered:"
          fallback={(error) => <CardRenderError error={error} />}
        >
          <Markdown remarkPlugins={REMARK_PLUGINS} rehypePlugins={REHYPE_PLUGINS} components={COMPONENTS}>
            {content}
          </Markdown>
        </RenderErrorBoundary>
      ) : (
        <PlainTextBlock text={content} />
      )}
    </div>
  );
}

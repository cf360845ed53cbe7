import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { MarkdownContent } from './MarkdownContent';
import { fitsMarkdownBudget, MARKDOWN_BUDGET } from './markdownBudget';

const render = (content: string) => renderToStaticMarkup(<MarkdownContent content={content} />);
const lines = (count: number, line: (index: number) => string) => Array.from({ length: count }, (_, i) => line(i)).join('\n');

// Texts from elsewhere that would overflow the stack or keep the parser busy for seconds and more.
const PATHOLOGICAL: [string, string][] = [
  ['3,000 nested block quotes', `${'>'.repeat(3000)} deep`],
  ['3,000 nested block quotes with spaces', `${'> '.repeat(3000)}deep`],
  ['a quote that deepens line by line', lines(400, (i) => `${'>'.repeat(i + 1)} level ${i}`)],
  ['20,000 asterisks', '*'.repeat(20_000)],
  ['20,000 opening brackets', '['.repeat(20_000)],
  ['20,000 underscores between letters', 'a_'.repeat(10_000)],
  ['a 2,000-level list', lines(2000, (i) => `${'  '.repeat(i)}- item ${i}`)],
  ['a 2,000-level list on one line', `${'- '.repeat(2000)}item`],
  ['a 2,000-level numbered list', lines(2000, (i) => `${'   '.repeat(i)}1. item ${i}`)],
  ['nested emphasis 3,000 deep', `${'*a _'.repeat(1500)}x${'_ a*'.repeat(1500)}`],
  ['3,000 nested images', `${'!['.repeat(3000)}x${'](a)'.repeat(3000)}`],
  ['1,000 inline formulas', '$x$ '.repeat(1000)],
  ['a formula nested 3,000 braces deep', `$${'\\sqrt{'.repeat(3000)}x${'}'.repeat(3000)}$`],
  ['a formula fence nested 3,000 braces deep', `\`\`\`math\n${'{'.repeat(3000)}x${'}'.repeat(3000)}\n\`\`\``],
  ['a megabyte of text', 'word '.repeat(200_000)],
  ['strikethrough marks between letters', 'a~'.repeat(5000)],
  ['quote marks hidden behind tabs', `${'\t'.repeat(40)}> x`],
  ['a table of 2,000 rows', `| a | b |\n|---|---|\n${lines(2000, (i) => `| ${i} | y |`)}`],
  ['a table of 300 rows of many cells', `| a | b | c |\n|---|---|---|\n${lines(300, (i) => `| ${i} | y | z |`)}`],
  ['5,000 list items', lines(5000, (i) => `- item ${i}`)],
];

// Card texts as people write them, at the sizes a card reaches.
const ORDINARY: [string, string][] = [
  ['a question', 'What is the **powerhouse** of the cell?'],
  ['a three-level list', '- a\n  - b\n    - c\n      1. d'],
  ['a quote in a quote', '> a\n> > b'],
  ['a table of 50 rows', `| a | b |\n|---|---|\n${lines(50, (i) => `| *${i}* | [x](https://example.org) |`)}`],
  ['formulas', 'Euler: $e^{i\\pi} + 1 = 0$ and $$\\frac{a}{b}$$'],
  ['a long code fence full of delimiters', `\`\`\`cpp\n${lines(300, (i) => `  int* p${i} = &a[${i}]; // *_~{}$$|`)}\n\`\`\``],
  ['a page of prose', 'A sentence of prose with *some* emphasis. '.repeat(200)],
  ['deep indentation inside a code fence', `\`\`\`\n${' '.repeat(200)}x\n\`\`\``],
];

describe('the markdown budget', () => {
  it.each(PATHOLOGICAL)('shows %s as plain text', (_name, text) => {
    expect(fitsMarkdownBudget(text)).toBe(false);
    const html = render(text);
    expect(html).toContain('data-slot="plain-text"');
    expect(html).not.toContain('<blockquote');
    expect(html).not.toContain('<li');
    expect(html).not.toContain('class="katex"');
  });

  it.each(ORDINARY)('draws %s as markdown', (_name, text) => {
    expect(fitsMarkdownBudget(text)).toBe(true);
    expect(render(text)).not.toContain('data-slot="plain-text"');
  });

  // At the edges of the budget the renderers still finish without overflowing their stacks.
  it.each([
    ['quotes as deep as allowed', `${'>'.repeat(MARKDOWN_BUDGET.nesting)} deep`, '<blockquote'],
    ['a list as deep as allowed', lines(MARKDOWN_BUDGET.nesting / 2, (i) => `${'  '.repeat(i)}- item`), '<li'],
    [
      'as many delimiters as allowed',
      `${'*a _'.repeat(MARKDOWN_BUDGET.delimiters / 4)}x${'_ a*'.repeat(MARKDOWN_BUDGET.delimiters / 4)}`.slice(0, -1),
      '<em',
    ],
    ['as many formulas as allowed', '$x$ '.repeat(MARKDOWN_BUDGET.formulaMarks / 2), 'class="katex"'],
  ])('draws %s as markdown', (_name, text, element) => {
    expect(fitsMarkdownBudget(text)).toBe(true);
    expect(render(text)).toContain(element);
  });

  it('keeps every character of a text shown plainly, raw HTML as text', () => {
    const text = `<b>bold</b>\n${'>'.repeat(100)} end`;
    const html = render(text);
    expect(html).toContain('&lt;b&gt;bold&lt;/b&gt;');
    expect(html).toContain(`${'&gt;'.repeat(100)} end`);
  });
});

import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { MarkdownContent } from './MarkdownContent';

const render = (content: string) => renderToStaticMarkup(<MarkdownContent content={content} />);

function codeLines(html: string): string[] {
  return [...html.matchAll(/<span class="pr-4 whitespace-pre">([^<]*)<\/span>/g)].map((match) => match[1]);
}

describe('MarkdownContent', () => {
  it('shows raw HTML as its characters', () => {
    const html = render('A <b>bold</b> word');
    expect(html).toContain('&lt;b&gt;bold&lt;/b&gt;');
    expect(html).not.toContain('<b>');
  });

  it.each([
    ['javascript:alert(1)', ''],
    ['vbscript:run', ''],
    ['https://example.org/a?b=1', 'https://example.org/a?b=1'],
    ['mailto:someone@example.org', 'mailto:someone@example.org'],
    ['notes/page.md', 'notes/page.md'],
  ])('lets the link address %s through as %j, opening in a new window', (address, shown) => {
    const html = render(`[link](${address})`);
    expect(html).toContain(`href="${shown}"`);
    expect(html).toContain('target="_blank"');
    expect(html).toContain('rel="noreferrer"');
  });

  it.each([
    ['bulleted', '- [x] done\n- [ ] open', '<ul class="my-2 list-disc space-y-1 pl-6 contains-task-list">'],
    ['numbered', '1. [x] done\n2. [ ] open', '<ol class="my-2 list-decimal space-y-1 pl-6 contains-task-list">'],
  ])('keeps the list drawing of a %s task list', (_name, content, list) => {
    expect(render(content)).toContain(list);
  });

  it('keeps footnote references and back-links in the card, and external links in a new window', () => {
    const html = render('See [the site](https://example.org) and a note.[^1]\n\n[^1]: The note.');
    const links = [...html.matchAll(/<a [^>]*>/g)].map((match) => match[0]);
    const internal = links.filter((link) => link.includes('href="#'));
    expect(internal.length).toBe(2);
    for (const link of internal) expect(link).not.toContain('target=');
    expect(links.filter((link) => link.includes('target="_blank"'))).toEqual([
      expect.stringContaining('href="https://example.org"'),
    ]);
  });

  it.each([
    ['single dollars', 'We have $x^2$ here.', false],
    ['double dollars inside a sentence', 'We have $$x^2$$ here.', false],
    ['a block between two lines of double dollars', 'Before\n\n$$\nx^2\n$$\n\nAfter', true],
    ['a math fence', '```math\nx^2\n```', true],
  ])('typesets %s', (_name, content, display) => {
    const html = render(content);
    expect(html).toContain('class="katex"');
    expect(html.includes('class="katex-display"')).toBe(display);
    expect(html).not.toContain('data-slot="code-block"');
  });

  it('shows a formula KaTeX cannot read as its source in red and renders the rest', () => {
    const html = render('Before $\\notacommand{x}$ after');
    expect(html).toMatch(/color:\s*#cc0000/);
    expect(html).toContain('\\notacommand{x}');
    expect(html).toContain('after');
  });

  it('numbers the lines of a code block without counting its closing line break', () => {
    const html = render('```js\nconst a = 1;\n\n  return a;\n```');
    expect(codeLines(html)).toEqual(['const a = 1;', ' ', '  return a;']);
    expect(html).not.toContain('class="rounded-md bg-foreground');
  });

  it('draws tables, strikethrough, task lists and footnotes', () => {
    const html = render('| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~\n\n- [x] done\n\nNote[^1]\n\n[^1]: The note.');
    expect(html).toMatch(/<div class="my-3 overflow-x-auto"><table/);
    expect(html).toContain('<th');
    expect(html).toContain('<del>gone</del>');
    expect(html).toContain('type="checkbox"');
    expect(html).toContain('The note.');
  });
});

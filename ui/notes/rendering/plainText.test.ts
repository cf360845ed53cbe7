import { describe, expect, it } from 'vitest';
import { PREVIEW_LENGTH, latexToPlainText, markdownToPlainText } from './plainText';

describe('markdownToPlainText', () => {
  it.each([
    [
      'a gap with answer and hint becomes its answer',
      'Die **Mitochondrien** sind {{c1::Kraftwerke::Energie}} der {{C2::Zelle}}.',
      'Die Mitochondrien sind Kraftwerke der Zelle.',
    ],
    ['an inline formula with an exponent', 'Fläche $x^2$ oder $a^{-1}$', 'Fläche x² oder a⁻¹'],
    ['a display formula across lines', 'Summe:\n$$\n\\sum_{i} \\frac{a}{b}\n$$\nEnde', 'Summe: ∑i a / b Ende'],
    [
      'images and links keep their texts',
      'Siehe ![Herz](media/x.png) und [Quelle](https://example.org)',
      'Siehe Herz und Quelle',
    ],
    ['a table', '| A | B |\n| :--- | ---: |\n| 1 | 2 |', '· A · B · · 1 · 2 ·'],
    ['line marks', '## Titel\n> Zitat\n- Punkt\n12. Nummer', 'Titel Zitat Punkt Nummer'],
    ['wrappers and stray marks', '__fett__ ~~weg~~ `code` snake_case *x*', 'fett weg code snakecase x'],
    ['html tags and white space', '<b>A</b>\n\n   <br/>B', 'A B'],
    ['blank text', '  \n ', ''],
  ])('%s', (_, input, expected) => {
    expect(markdownToPlainText(input)).toBe(expected);
  });

  const lines = (count: number, line: (index: number) => string) => Array.from({ length: count }, (_, i) => line(i)).join('\n');
  // Texts on which the patterns backtracked for seconds; beyond the budget they stand as written, on one line,
  // as far as a preview shows.
  it.each([
    ['a 2,000-level list', lines(2000, (index) => `${'  '.repeat(index)}- x`)],
    ['20,000 opening brackets', '['.repeat(20_000)],
    ['20,000 opening brackets in a code fence', `\`\`\`\n${'['.repeat(19_000)}\n\`\`\``],
    ['3,000 nested quotes', `${'>'.repeat(3000)} x`],
  ])('keeps %s as it stands, on one line', (_, input) => {
    const preview = markdownToPlainText(input);
    expect(preview.length).toBeGreaterThan(0);
    expect(preview.length).toBeLessThanOrEqual(PREVIEW_LENGTH);
    expect(input.replace(/\s+/g, ' ').trim().startsWith(preview)).toBe(true);
  });

  it.each([0.03, 1, 6, 30])('previews a text of %s MiB by its first characters only', (mebibytes) => {
    const line = 'Ein Satz über 😀 die Zelle.\n';
    const text = line.repeat(Math.ceil((mebibytes * 1024 * 1024) / line.length));
    const preview = markdownToPlainText(text);
    expect(preview.length).toBeLessThanOrEqual(PREVIEW_LENGTH);
    expect(preview.length).toBeGreaterThan(PREVIEW_LENGTH - line.length);
    expect(
      text
        .slice(0, 2 * PREVIEW_LENGTH)
        .replace(/\s+/g, ' ')
        .startsWith(preview),
    ).toBe(true);
  });

  it.each([
    ['a line of many blanks in a code fence', `\`\`\`\n${' '.repeat(15_000)}x\n\`\`\``, '`` x ``'],
    ['a table delimiter line with blanks around its bars', '| A |\n  |  ---  |  \n| 1 |', '· A · · 1 ·'],
  ])('reads %s', (_, input, expected) => {
    expect(markdownToPlainText(input)).toBe(expected);
  });
});

describe('latexToPlainText', () => {
  it.each([
    ['\\frac{a}{b}', 'a / b'],
    ['\\alpha + \\beta', 'α + β'],
    ['\\sqrt{\\sqrt{x}}', '√(√(x))'],
    ['\\frac{\\frac{1}{2}}{3}', '1 / 2 / 3'],
    ['e^{i\\pi} \\unknown', 'e^iπ unknown'],
    ['x_{n} \\, y\\!z \\; w', 'x_n   yz   w'],
    ['10^23', '10²³'],
  ])('%s', (input, expected) => {
    expect(latexToPlainText(input)).toBe(expected);
  });
});

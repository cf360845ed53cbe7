// How long a card text takes to draw (parsed, typeset and rendered to markup), at the edges of the
// markdown budget and beyond it, beside an ordinary card in the same run. Target: every text at most
// 200 ms; medians of five.
import { loadavg } from 'node:os';
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { MarkdownContent } from '../../ui/notes/rendering/MarkdownContent';
import { fitsMarkdownBudget, MARKDOWN_BUDGET } from '../../ui/notes/rendering/markdownBudget';

const TARGET_MS = 200;
const RUNS = 5;
const lines = (count: number, line: (index: number) => string) => Array.from({ length: count }, (_, i) => line(i)).join('\n');
const half = MARKDOWN_BUDGET.delimiters / 4;

const TEXTS: [string, string][] = [
  ['an ordinary card', 'What is the **powerhouse** of the cell?\n\n- it makes *ATP*\n- see [the notes](https://example.org)'],
  ['quotes as deep as allowed', `${'>'.repeat(MARKDOWN_BUDGET.nesting)} deep`],
  ['a list as deep as allowed', lines(MARKDOWN_BUDGET.nesting / 2, (i) => `${'  '.repeat(i)}- item ${i}`)],
  ['nested emphasis with every delimiter allowed', `${'*a _'.repeat(half)}x${'_ a*'.repeat(half)}`.slice(0, -1)],
  ['unmatched emphasis with every delimiter allowed', '*a'.repeat(MARKDOWN_BUDGET.delimiters)],
  ['unmatched brackets with every delimiter allowed', '[a'.repeat(MARKDOWN_BUDGET.delimiters)],
  ['every formula allowed', '$x^2$ '.repeat(MARKDOWN_BUDGET.formulaMarks / 2)],
  ['prose as long as allowed', 'A sentence of plain prose. '.repeat(MARKDOWN_BUDGET.length / 27)],
  ['a table with every delimiter allowed', `| a | b |\n|---|---|\n${'| x | y |\n'.repeat((MARKDOWN_BUDGET.delimiters - 6) / 3)}`],
  ['a list with every line allowed', lines(MARKDOWN_BUDGET.lines, (i) => `- item ${i}`)],
  ['a code fence with every line allowed', `\`\`\`\n${lines(MARKDOWN_BUDGET.lines - 2, () => 'int* p = &a[i]; // *_~{}')}\n\`\`\``],
  ['3,000 nested quotes (plain text)', `${'>'.repeat(3000)} deep`],
  ['20,000 asterisks (plain text)', '*'.repeat(20_000)],
  ['a 2,000-level list (plain text)', lines(2000, (i) => `${'  '.repeat(i)}- item ${i}`)],
  ['20,000 brackets (plain text)', '['.repeat(20_000)],
];

function median(values: number[]): number {
  return [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

function drawTime(text: string): number {
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const started = performance.now();
    renderToStaticMarkup(createElement(MarkdownContent, { content: text }));
    times.push(performance.now() - started);
  }
  return median(times);
}

export function runMarkdownBench(): boolean {
  for (let warm = 0; warm < 20; warm += 1) drawTime(`# Warm *up* $x$ [${warm}](a)`);
  const ordinary = drawTime(TEXTS[0][1]);
  let allWithin = true;
  for (const [name, text] of TEXTS) {
    const ms = drawTime(text);
    const ok = ms <= TARGET_MS;
    allWithin &&= ok;
    const drawn = fitsMarkdownBudget(text) ? 'markdown' : 'plain text';
    const load = loadavg().map((value) => value.toFixed(2)).join(' ');
    console.log(
      `${ok ? 'ok  ' : 'MISS'} ${name}: ${ms.toFixed(1)} ms as ${drawn} (${(ms / ordinary).toFixed(1)}x an ordinary card; target <= ${TARGET_MS} ms; load ${load})`,
    );
  }
  return allWithin;
}

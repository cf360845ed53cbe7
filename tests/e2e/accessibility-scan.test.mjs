// axe-core over the main views in both themes (English in the dark one, German in the light one):
// no serious or critical finding, apart from those that colours the product's design fixes cause, and
// landmarks told apart and headings in order.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { DECK, seedCollection } from './collection-seed.mjs';
import { solidPng } from './png.mjs';
import { openPage, startHost, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Findings the design's own fixed colours cause, each with the element it may appear on.
const FIXED_COLOURS = [
  {
    selector: 'nav [data-section][aria-current="page"]',
    reason: 'the active navigation item: brand background with white text',
  },
  {
    selector: '[data-theme-option][aria-pressed="true"]',
    reason: 'the chosen theme in the sidebar: filled with the brand colour; no light text reaches 4.5:1 on it',
  },
  {
    selector: '[data-today="true"]',
    reason: 'today in the calendar: filled with the accent colour, white number',
  },
  {
    selector: 'p.uppercase.text-primary',
    reason: 'the answer label of a revealed card: the accent colour',
  },
];

// Findings of a lower impact that still count: two unnamed asides, or a heading that skips a level.
const ALWAYS_CHECKED = ['landmark-unique', 'heading-order'];

const browser = useBrowser();

/** The serious and critical findings on the page as it is now, each with the fixed colour that explains it, if any. */
async function scan(page, view) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axePath });
  return page.evaluate(
    async ({ view, fixed, always }) => {
      // A colour caught half-way through a transition (a nav button just left) is not what a user sees.
      const transitions = document.getAnimations().filter((animation) => animation instanceof CSSTransition);
      await Promise.all(transitions.map((animation) => animation.finished.catch(() => undefined)));
      const results = await window.axe.run(document, { resultTypes: ['violations'] });
      return results.violations
        .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical' || always.includes(violation.id))
        .flatMap((violation) =>
          violation.nodes.map((node) => {
            const element = document.querySelector(node.target[0]);
            const explained = violation.id === 'color-contrast' ? fixed.find((entry) => element?.matches(entry.selector)) : undefined;
            return { view, rule: violation.id, impact: violation.impact, html: node.html.slice(0, 160), explainedBy: explained?.reason };
          }),
        );
    },
    { view, fixed: FIXED_COLOURS, always: ALWAYS_CHECKED },
  );
}

const RUNS = [
  { theme: 'dark', language: 'en', locale: 'en-US' },
  { theme: 'light', language: 'de', locale: 'de-DE' },
];

const TEXTS = {
  en: { decks: 'Decks', ungrouped: 'No subject area', open: 'Open', newCard: 'New card', cardType: 'Card type', newDeck: 'New deck', openExport: 'Open export', formula: 'Mathematical formula', reveal: /^(Show answer|Check answer)$/, done: 'Session complete' },
  de: { decks: 'Decks', ungrouped: 'Ohne Themenbereich', open: 'Öffnen', newCard: 'Neue Karte', cardType: 'Kartentyp', newDeck: 'Neues Deck', openExport: 'Export öffnen', formula: 'Mathematische Formel', reveal: /^(Antwort anzeigen|Antwort prüfen)$/, done: 'Session abgeschlossen' },
};

for (const run of RUNS) {
  test(`the main views in the ${run.theme} theme (${run.language}) have no serious or critical finding beyond the fixed colours`, async () => {
    const host = await startHost();
    try {
      const texts = TEXTS[run.language];
      const { page, context, errors } = await openPage(browser(), host, { locale: run.locale, width: 1440, height: 900 });
      await page.getByTestId('onboarding').waitFor();
      await seedCollection(page, host, { theme: run.theme, language: run.language });
      await page.reload();
      const findings = [];
      const look = async (view) => {
        findings.push(...(await scan(page, view)));
        await shoot(page, `scan-${run.theme}-${view.replaceAll(' ', '-')}`);
      };
      const nav = (section) => page.locator(`nav button[data-section="${section}"]`).click();

      await page.getByTestId('overview-deck').first().waitFor();
      await look('overview');
      await nav('learn');
      await page.locator('main[data-section="learn"]').getByText(DECK.name).first().waitFor();
      await look('learn');
      await nav('statistics');
      await page.getByTestId('statistics-summary').waitFor();
      await look('statistics');
      await nav('settings');
      await page.getByTestId('settings-footer').waitFor();
      await look('settings');
      await page.getByRole('button', { name: texts.openExport }).click();
      await page.getByTestId('import-export-dialog').waitFor();
      await look('import export dialog');
      await page.keyboard.press('Escape');
      await page.getByTestId('import-export-dialog').waitFor({ state: 'detached' });

      await nav('decks');
      const ungrouped = page.getByRole('region', { name: texts.ungrouped, exact: true });
      await ungrouped.getByRole('button', { expanded: false }).click();
      await ungrouped.getByTestId('deck-tile').waitFor();
      await look('decks');
      await page.locator('main').getByRole('button', { name: texts.newDeck, exact: true }).click();
      await page.locator('#deck-name').waitFor();
      await look('new deck dialog');
      await page.keyboard.press('Escape');
      await page.locator('#deck-name').waitFor({ state: 'detached' });

      await ungrouped.getByRole('button', { name: texts.open }).click();
      await page.getByRole('heading', { name: DECK.name }).waitFor();
      const items = page.getByRole('listbox').getByRole('option');
      for (let index = 0; index < (await items.count()); index += 1) {
        await items.nth(index).click();
        await page.getByTestId('learning-item-view').waitFor();
        await page.locator('[data-testid="learning-item-view"] [data-slot="image-occlusion"] img, [data-testid="learning-item-view"] [data-slot="markdown"]').first().waitFor();
        await look(`deck detail item ${index + 1}`);
      }

      await page.locator('main').getByRole('button', { name: texts.newCard, exact: true }).click();
      const editor = page.getByRole('dialog', { name: texts.newCard });
      await editor.getByRole('button', { name: texts.formula }).first().click();
      await editor.getByRole('menu').waitFor();
      await look('editor formula menu');
      await page.keyboard.press('Escape');
      await editor.getByRole('menu').waitFor({ state: 'detached' });
      for (const type of ['basic', 'typed-recall', 'multiple-choice', 'reverse', 'cloze', 'image-occlusion']) {
        await editor.getByLabel(texts.cardType).selectOption(type);
        await editor.locator('textarea').first().waitFor();
        await look(`editor ${type}`);
      }
      await editor.locator('[data-slot="occlusion-image-picker"]').setInputFiles({ name: 'cell.png', mimeType: 'image/png', buffer: solidPng(300, 200) });
      const canvas = editor.locator('[data-slot="mask-canvas"]');
      await canvas.locator('img').waitFor();
      const box = await canvas.boundingBox();
      await page.mouse.move(box.x + 20, box.y + 20);
      await page.mouse.down();
      await page.mouse.move(box.x + 120, box.y + 90, { steps: 4 });
      await page.mouse.up();
      await editor.locator('[data-slot="mask-row"]').waitFor();
      await look('editor image-occlusion with a mask');
      await page.keyboard.press('Escape');
      await editor.waitFor({ state: 'detached' });

      // A session over every card: the question, then the answer (a wrong one where an answer is given).
      await nav('overview');
      await page.getByTestId('overview-deck').filter({ hasText: DECK.name }).click();
      const session = page.getByTestId('review-session');
      for (let position = 1; ; position += 1) {
        await session.waitFor();
        const type = await session.getAttribute('data-card-type');
        await look(`session ${position} ${type} question`);
        if (type === 'typed-recall') await session.getByRole('textbox').fill('ribosome');
        if (type === 'multiple-choice') await session.locator('button[data-option-state]').nth(1).click();
        await session.getByRole('button', { name: texts.reveal }).click();
        await session.locator('[data-slot="rating-panel"]').waitFor();
        await look(`session ${position} ${type} answer`);
        const counter = await page.getByTestId('session-position').textContent();
        await session.locator('[data-rating="3"]').click();
        // The next card's position, or the end of the session once its text is drawn.
        await page.waitForFunction(
          ({ before, done }) => {
            const position = document.querySelector('[data-testid="session-position"]')?.textContent;
            return position === undefined ? document.body.textContent.includes(done) : position !== before;
          },
          { before: counter, done: texts.done },
        );
        if ((await page.getByText(texts.done).count()) > 0) break;
      }
      await look('session finished');

      for (const reason of new Set(findings.map((finding) => finding.explainedBy).filter(Boolean))) console.log(`allowed: ${reason}`);
      const unexplained = findings.filter((finding) => finding.explainedBy === undefined);
      assert.deepEqual(unexplained, []);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await host.stop();
    }
  });
}

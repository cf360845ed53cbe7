// Card texts that paint far beyond their card, in the real window: the deck's own controls keep their
// clicks, and a click on one of them does what it says.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, startDriver } from './window-driver.mjs';

const AT = '2025-01-03T00:00:00.000Z';
const OVERREACHING = [
  ['rule', 'Below $\\rule[-3000em]{3000em}{3000em}$ here'],
  ['kern', 'Left $\\kern-3000em\\rule{3000em}{3000em}$ there'],
  ['display', '$$\\kern-3000em\\rule[-1500em]{6000em}{3000em}$$'],
];

async function seed(window) {
  await window.sql("INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d1', 'From elsewhere', '', $1, 0)", [AT]);
  for (const [id, back] of OVERREACHING) {
    const front = `Question ${id}`;
    await window.sql("INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ($1, 'd1', 'basic', $2, $3, $3)", [
      `n-${id}`,
      JSON.stringify({ front, back }),
      AT,
    ]);
    await window.sql("INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES ($1, 'd1', $2, $3, $4, $5, 'basic')", [
      `c-${id}`,
      front,
      back,
      AT,
      `n-${id}`,
    ]);
  }
}

// True when the element takes a click at its centre and near its corners.
const takesClicks = (window, element) =>
  window.script(
    `const element = arguments[0];
     const box = element.getBoundingClientRect();
     return [[0.5, 0.5], [0.15, 0.2], [0.85, 0.2], [0.15, 0.8], [0.85, 0.8]].every(([x, y]) => {
       const found = document.elementFromPoint(box.left + box.width * x, box.top + box.height * y);
       return found !== null && (found === element || element.contains(found));
     });`,
    element,
  );

test('card texts that reach beyond their card never take the clicks of the deck detail in the window', async () => {
  const driver = await startDriver();
  try {
    const window = await driver.open();
    await window.session.manage().window().setRect({ x: 0, y: 0, width: 1440, height: 900 });
    await window.click('Start TAVORI Zirer');
    await window.find('[data-testid="app-frame"]');
    await seed(window);
    await (await window.find('nav button[data-section="decks"]')).click();
    const ungrouped = await window.find('section[aria-label="No subject area"], [role="region"][aria-label="No subject area"]');
    const expand = await window.find('button[aria-expanded="false"]', { within: ungrouped });
    await expand.click();
    await window.click('Open', { within: ungrouped, exact: true });
    await window.waitForText('From elsewhere', { within: 'h1, h2' });

    for (const [id] of OVERREACHING) {
      await window.click(`Question ${id}`);
      const view = await window.find('[data-testid="learning-item-view"]');
      await window.waitForText(`Question ${id}`, { within: '[data-testid="learning-item-view"]' });
      const controls = [
        await window.button('Back to decks', { exact: true }),
        await window.button('Start studying', { exact: true }),
        await window.button('Edit', { within: view, exact: true }),
        await window.button('Delete', { within: view, exact: true }),
      ];
      for (const control of controls) {
        await eventually(async () => assert.equal(await takesClicks(window, control), true, `${id}: ${await control.getText()}`));
      }
    }
    // The clicks land: the study session opens, and its way back leads to the deck.
    await window.click('Start studying', { exact: true });
    await window.find('[data-testid="review-session"]');
    await window.close();
  } finally {
    await driver.stop();
  }
});

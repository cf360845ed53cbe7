// A button's tooltip in the real window, when the confirmation the button opens is shown: the pointer
// rests on the button, its GTK tooltip shows, the button opens the program's own GTK confirmation, and
// while that is open no tooltip window stays above it. The confirmation takes the answer the journey
// queued once it has been open longer than a tooltip takes to come back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { eventually, saveScreen, startDriver } from './window-driver.mjs';

const DECK = 'Tooltip deck';

async function createDeck(window) {
  await (await window.find('nav button[data-section="decks"]')).click();
  await window.find('main[data-section="decks"]');
  await window.click('New deck', { within: await window.find('main'), exact: true });
  const dialog = await window.dialog('Create a new deck');
  await window.type('#deck-name', DECK, { within: dialog });
  await window.click('Create deck', { within: dialog, exact: true });
  // Its group starts collapsed like every group.
  const group = await window.find('section[aria-label="No subject area"]');
  await (await window.find('button[aria-expanded="false"]', { within: group })).click();
  await window.waitForText(DECK, { within: '[data-testid="deck-tile"]' });
}

const tooltipShown = async (window) => (await window.run(`async () => (await fetch('/__test/tooltip')).json()`)).shown;

// The display's pointer moves onto the button and rests there (a little further on each try) until its
// tooltip shows. GTK places tooltips where that pointer is; the driver's own pointer lives in the page only.
async function restOn(window, button) {
  let step = 0;
  await eventually(async () => {
    step = (step + 1) % 5;
    const rect = await window.screenRect(button);
    const x = Math.round(rect.x + rect.width / 2) + step - 2;
    const y = Math.round(rect.y + rect.height / 2);
    execFileSync('xdotool', ['mousemove', '--sync', String(x), String(y)]);
    await eventually(async () => assert.ok(await tooltipShown(window), 'the button shows no tooltip'), { timeout: 2000 });
  });
}

async function deleteWithAnswer(window, answer) {
  const button = await window.button('Delete deck', { within: await window.find('[data-testid="deck-tile"]') });
  await restOn(window, button);
  saveScreen(`tooltip-before-confirmation-${answer}`);
  await window.scriptDialogs({ reset: true, confirm: [answer] });
  // The press of a hand would hide the tooltip before the confirmation opens; what is checked is the
  // tooltip still shown when it opens, so the page presses the button under the resting pointer itself.
  await window.script((target) => setTimeout(() => target.click()), button);
  const [call] = await eventually(async () => {
    const calls = (await window.dialogCalls()).filter((seen) => seen.kind === 'confirm');
    assert.equal(calls.length, 1, 'the confirmation was not shown');
    return calls;
  });
  return call.options;
}

test('no tooltip stays above the confirmation that a button with a tooltip opened under the resting pointer', async () => {
  const driver = await startDriver();
  try {
    const window = await driver.open();
    // As the maximised window of a learner's screen: the confirmation opens in its middle, away from the
    // pointer that rests on a deck's button (a window opening under the pointer would end the tooltip itself).
    await window.session.manage().window().setRect({ x: 0, y: 0, width: 1600, height: 1000 });
    await window.click('Start TAVORI Zirer');
    await window.find('[data-testid="app-frame"]');
    await createDeck(window);

    const kept = await deleteWithAnswer(window, false);
    assert.match(kept.message, new RegExp(DECK));
    assert.equal(kept.tooltipSeen, false, 'a tooltip stayed above the confirmation');
    assert.deepEqual(await window.sql('SELECT name FROM decks'), [{ name: DECK }]);

    const deleted = await deleteWithAnswer(window, true);
    assert.equal(deleted.tooltipSeen, false, 'a tooltip stayed above the confirmation');
    await eventually(async () => assert.deepEqual(await window.sql('SELECT name FROM decks'), []));
    await window.close();
  } finally {
    await driver.stop();
  }
});

// The main road of a learner in the real window: a subject area and a deck with a cover, one note of
// each type through the editor, a session through all four ratings, the overview, the right panel and
// the statistics after it, the look and the language, a backup out and back in, and cards out and in
// as CSV. Native file choosers answer what the journey scripted; everything else is the user's hand.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { solidPng } from '../e2e/png.mjs';
import { captureScreen, dominantColour } from './screen.mjs';
import { eventually, eventuallyEqual, saveScreen, startDriver } from './window-driver.mjs';

const DECK = 'Spanish';

async function showSection(window, section) {
  await (await window.find(`nav button[data-section="${section}"]`)).click();
  await window.find(`main[data-section="${section}"]`);
}

async function createAreaAndDeck(window, driver) {
  await showSection(window, 'decks');
  await window.click('New subject area', { within: await window.find('main'), exact: true });
  const areaDialog = await window.dialog('New subject area');
  await window.type('#subject-area-name', 'Languages', { within: areaDialog });
  await window.click('Save', { within: areaDialog, exact: true });

  await window.click('New deck', { within: await window.find('main'), exact: true });
  const deckDialog = await window.dialog('Create a new deck');
  await window.type('#deck-name', DECK, { within: deckDialog });
  await window.selectOption('#deck-subject-area', 'Languages', { within: deckDialog });
  await window.click('Create deck', { within: deckDialog, exact: true });

  const group = await languagesGroup(window);
  await window.click('Edit deck', { within: group });
  const editDialog = await window.dialog('Edit deck');
  const cover = join(driver.root, 'cover.png');
  writeFileSync(cover, solidPng(64, 40, [200, 60, 40]));
  const [input] = await editDialog.findElements(By.css('[data-testid="deck-cover-input"]'));
  await input.sendKeys(cover);
  await window.find('img[alt="Preview of the new cover"]', { within: editDialog });
  await window.click('Save changes', { within: editDialog });

  await eventually(async () => {
    const rows = await window.sql('SELECT d.cover_path, s.name AS area FROM decks d JOIN subject_areas s ON s.id = d.subject_area_id');
    assert.equal(rows.length, 1);
    assert.equal(rows[0].area, 'Languages');
    assert.match(rows[0].cover_path ?? '', /^deck-covers\//);
  });
  assert.equal(readdirSync(join(driver.appData, 'deck-covers')).length, 1);
}

// The group of the subject area, opened.
async function languagesGroup(window) {
  const group = await window.find('section[aria-label="Languages"]');
  const [collapsed] = await group.findElements(By.css('button[aria-expanded="false"]'));
  if (collapsed) await collapsed.click();
  await window.find('[data-testid="deck-tile"]', { within: group });
  return group;
}

async function openDeck(window) {
  await showSection(window, 'decks');
  const group = await languagesGroup(window);
  const cover = await window.find(`img[alt="${DECK}"]`, { within: group });
  await window.expectPainted(cover);
  await window.click('Open', { within: group, exact: true });
  await window.waitForText(DECK, { within: 'main h1, main h2' });
}

async function waitForEmptyDraft(window) {
  await eventually(async () => {
    const empty = await window.script(() => {
      const fields = [...document.querySelectorAll('[data-testid="card-editor-dialog"] textarea')];
      return fields.length > 0 && fields.every((field) => field.value === '');
    });
    assert.ok(empty, 'the editor kept its draft');
  });
}

async function chooseType(window, dialog, type) {
  const select = await window.field('Card type', { within: dialog });
  await (await select.findElement(By.css(`option[value="${type}"]`))).click();
  await eventuallyEqual(() => select.getAttribute('value'), type);
}

async function saveAndContinue(window, dialog) {
  await window.click('Create card & continue', { within: dialog });
  await waitForEmptyDraft(window);
}

// One note of every type, typed and clicked in the editor.
async function createNotes(window, driver) {
  await window.click('Create the first card');
  const dialog = await window.dialog('New card');

  await window.fill('Question', 'What does "hola" mean?', { within: dialog });
  await window.fill('Answer', 'hello', { within: dialog });
  await saveAndContinue(window, dialog);

  await chooseType(window, dialog, 'typed-recall');
  await window.fill('Question', 'Spanish for "cat"?', { within: dialog });
  await window.fill('Answer', 'gato', { within: dialog });
  await saveAndContinue(window, dialog);

  await chooseType(window, dialog, 'reverse');
  await window.fill('Side A', 'perro', { within: dialog });
  await window.fill('Side B', 'dog', { within: dialog });
  await saveAndContinue(window, dialog);

  await chooseType(window, dialog, 'multiple-choice');
  await window.fill('Question', 'Which word is a colour?', { within: dialog });
  await window.fill('Answer 1', 'rojo', { within: dialog });
  await window.fill('Answer 2', 'mesa', { within: dialog });
  await window.fill('Answer 3', 'silla', { within: dialog });
  await window.fill('Answer 4', 'casa', { within: dialog });
  await window.click('Mark as correct answer A', { within: dialog });
  await saveAndContinue(window, dialog);

  await chooseType(window, dialog, 'cloze');
  await window.fill('Cloze text', '{{c1::Madrid}} is the capital of Spain.', { within: dialog });
  await window.waitForText('1 study card will be created.', { within: '[data-testid="card-editor-dialog"]' });
  await saveAndContinue(window, dialog);

  await chooseType(window, dialog, 'image-occlusion');
  const picture = join(driver.root, 'map.png');
  writeFileSync(picture, solidPng(300, 200));
  await (await dialog.findElement(By.css('[data-slot="occlusion-image-picker"]'))).sendKeys(picture);
  const canvas = await window.find('[data-slot="mask-canvas"]', { within: dialog });
  await window.find('[data-slot="mask-canvas"] img', { within: dialog });
  await window.drag(canvas, [0.1, 0.2], [0.5, 0.6]);
  await window.find('[data-slot="mask"]', { within: dialog });
  await window.fill('Answer for this area', 'Blue half', { within: dialog });
  await window.click('Create card & continue', { within: dialog });
  await window.waitForText('0 study cards will be created.', { within: '[data-testid="card-editor-dialog"]' });
  await window.click('Done', { within: dialog, exact: true });

  await eventuallyEqual(
    async () => (await window.sql('SELECT type FROM card_notes ORDER BY type')).map((row) => row.type),
    ['basic', 'cloze', 'image-occlusion', 'multiple-choice', 'reverse', 'typed-recall'],
  );
  const [{ count }] = await window.sql('SELECT COUNT(*) AS count FROM cards');
  assert.equal(count, 7);
}

async function reveal(window, view, type) {
  if (type === 'typed-recall') {
    const field = await window.find('input, textarea', { within: view });
    await field.sendKeys('gato');
    await window.click('Check answer', { within: view });
    return;
  }
  if (type === 'multiple-choice') {
    await (await view.findElement(By.xpath(`.//button[@data-option-state][contains(., 'rojo')]`))).click();
    await window.click('Check answer', { within: view });
    return;
  }
  await window.click('Show answer', { within: view });
}

// Rates every card the session brings, Again, Hard, Good and Easy in turn, until it is complete.
async function studyDeck(window) {
  await showSection(window, 'overview');
  await (await window.find('[data-testid="overview-deck"]')).click();
  const ratings = [];
  for (let turn = 0; turn < 30; turn += 1) {
    const done = await window.script(() => document.body.innerText.includes('Session complete'));
    if (done) break;
    const view = await window.find('[data-testid="review-session"]');
    const type = await view.getAttribute('data-card-type');
    const position = await (await window.find('[data-testid="session-position"]')).getText();
    await reveal(window, view, type);
    const rating = (ratings.length % 4) + 1;
    const button = await window.find(`[data-rating="${rating}"]`, { within: view });
    await window.expectPainted(button);
    await button.click();
    ratings.push(rating);
    await eventually(async () => {
      const moved = await window.script(
        (before) =>
          document.body.innerText.includes('Session complete') ||
          document.querySelector('[data-testid="session-position"]')?.textContent !== before,
        position,
      );
      assert.ok(moved, 'the session stayed on the rated card');
    });
  }
  await window.waitForText('Session complete');
  const stored = await window.sql('SELECT rating, COUNT(*) AS count FROM reviews GROUP BY rating ORDER BY rating');
  assert.deepEqual(stored.map((row) => row.rating), [1, 2, 3, 4]);
  assert.equal(stored.reduce((sum, row) => sum + row.count, 0), ratings.length);
  return ratings.length;
}

async function checkOverviewAndStatistics(window, reviews) {
  await window.click('Back to deck', { exact: true });
  const summary = await window.find('[data-testid="today-summary"]');
  await window.expectPainted(summary);
  await window.waitForText(`${reviews}`, { within: '[data-testid="today-summary"]' });
  const panel = await window.find('aside');
  await window.waitForText('Next due cards', { within: 'aside' });
  await window.waitForText(DECK, { within: 'aside' });
  await window.expectPainted(panel);
  await showSection(window, 'statistics');
  await window.waitForText(String(reviews), { within: 'main' });
  await window.expectPainted(await window.find('main h1, main h2'));
}

async function checkLookAndLanguage(window) {
  await showSection(window, 'settings');
  await window.click('Light', { within: await window.find('main'), exact: true });
  await eventuallyEqual(() => window.script(() => document.documentElement.classList.contains('dark')), false);
  const main = await window.screenRect(await window.find('main'));
  await eventually(() => {
    const background = dominantColour(captureScreen(), main);
    assert.ok(Math.min(...background) > 200, `the light page is drawn in ${background}`);
  });
  await window.click('Dark', { within: await window.find('main'), exact: true });
  await eventuallyEqual(() => window.script(() => document.documentElement.classList.contains('dark')), true);

  await window.selectOption('#settings-language', 'Deutsch');
  await eventuallyEqual(async () => (await window.find('nav button[data-section="settings"]')).getText(), 'Einstellungen');
  await window.expectPainted(await window.find('nav button[data-section="settings"]'));
  await window.selectOption('#settings-language', 'English');
  await eventuallyEqual(async () => (await window.find('nav button[data-section="settings"]')).getText(), 'Settings');
  await eventuallyEqual(async () => (await window.sql('SELECT language, theme FROM app_settings WHERE id = 1'))[0], {
    language: 'en',
    theme: 'dark',
  });
}

async function importExportDialog(window, action) {
  await showSection(window, 'settings');
  await window.click(action, { within: await window.find('main'), exact: true });
  return window.find('[data-testid="import-export-dialog"]');
}

async function closeDialog(window, dialog) {
  const buttons = await dialog.findElements(By.xpath(`.//button[normalize-space(.)='Close' or @aria-label='Close']`));
  await buttons.at(-1).click();
  await eventually(async () => assert.equal((await window.session.findElements(By.css('[data-testid="import-export-dialog"]'))).length, 0));
}

async function backupAndRestore(window, driver) {
  const archive = join(driver.root, 'backup.tavori');
  await window.scriptDialogs({ reset: true, save: [archive] });
  const dialog = await importExportDialog(window, 'Open export');
  await window.choose('TAVORI Zirer backup', { within: dialog });
  await window.click('Export', { within: dialog, exact: true });
  await window.waitForText('TAVORI Zirer backup saved.', { within: '[data-testid="import-export-dialog"]' });
  assert.ok(existsSync(archive));

  await window.sql(`DELETE FROM decks`);
  await window.scriptDialogs({ open: [archive] });
  await window.click('Choose backup', { within: dialog });
  const preview = await window.find('[data-testid="restore-preview"]', { within: dialog });
  await window.click('Restore', { within: preview, exact: true });
  await window.script(() => (window.__beforeRestore = true));
  await window.click('Restore now', { within: await window.find('[data-testid="restore-confirmation"]') });
  await window.waitForText('Backup restored.');
  // The page reloads itself: the frame again, in a new document, with its splash gone.
  await eventually(async () => {
    const reloaded = await window.script(
      () => window.__beforeRestore === undefined && !!document.querySelector('[data-testid="app-frame"]') && !document.getElementById('tavori-startup'),
    );
    assert.ok(reloaded, 'the page did not reload after the restore');
  });
  await eventuallyEqual(async () => (await window.sql('SELECT COUNT(*) AS count FROM cards'))[0].count, 7);
  const [{ reviews }] = await window.sql('SELECT COUNT(*) AS reviews FROM reviews');
  assert.ok(reviews >= 4);
}

// On the display, the chosen format's radio has a filled centre and the other one shows only what lies
// behind it.
async function expectOnlyChosenRadioDrawnChosen(window, dialog) {
  const radios = await dialog.findElements(By.css('input[name="export-format"]'));
  assert.equal(radios.length, 2);
  await eventually(async () => {
    const seen = [];
    for (const radio of radios) {
      const rect = await window.screenRect(radio);
      const screen = captureScreen();
      const centre = screen.at(Math.round(rect.x + rect.width / 2), Math.round(rect.y + rect.height / 2));
      const around = dominantColour(screen, { x: rect.x - 6, y: rect.y - 6, width: rect.width + 12, height: rect.height + 12 });
      seen.push({ chosen: await radio.isSelected(), centre, around });
    }
    const distance = (a, b) => Math.max(...a.map((channel, index) => Math.abs(channel - b[index])));
    const [chosen, other] = [seen.find((radio) => radio.chosen), seen.find((radio) => !radio.chosen)];
    assert.ok(chosen && other, JSON.stringify(seen));
    assert.ok(distance(other.centre, other.around) <= 24, `the unchosen radio is drawn filled: ${JSON.stringify(seen)}`);
    assert.ok(distance(chosen.centre, chosen.around) > 48, `the chosen radio is drawn empty: ${JSON.stringify(seen)}`);
  });
}

async function csvOutAndIn(window, driver) {
  const exported = join(driver.root, 'cards.csv');
  await window.scriptDialogs({ reset: true, save: [exported] });
  const dialog = await importExportDialog(window, 'Open export');
  await window.choose('CSV', { within: dialog });
  await expectOnlyChosenRadioDrawnChosen(window, dialog);
  await window.click('Export', { within: dialog, exact: true });
  await window.waitForText('Export saved.', { within: '[data-testid="import-export-dialog"]' });
  const text = readFileSync(exported, 'utf8');
  assert.match(text, /hola/);

  const incoming = join(driver.root, 'incoming.csv');
  writeFileSync(incoming, 'deck,front,back\nTravel,tren,train\nTravel,avión,plane\n');
  await window.scriptDialogs({ open: [incoming] });
  await window.click('Choose file', { within: dialog });
  await window.waitForText('incoming.csv', { within: '[data-testid="import-export-dialog"]' });
  await window.click('Import 2 cards', { within: dialog });
  await window.waitForText('2 cards imported', { within: '[data-testid="import-export-dialog"]' });
  await closeDialog(window, dialog);
  await eventuallyEqual(
    async () => (await window.sql(`SELECT c.front FROM cards c JOIN decks d ON d.id = c.deck_id WHERE d.name = 'Travel' ORDER BY c.front`)).map((row) => row.front),
    ['avión', 'tren'],
  );
}

test('a learner goes the main road in the real window', async () => {
  const driver = await startDriver();
  try {
    const window = await driver.open();
    await window.session.manage().window().setRect({ x: 0, y: 0, width: 1440, height: 900 });
    await window.click('Start TAVORI Zirer');
    await window.find('[data-testid="app-frame"]');
    await createAreaAndDeck(window, driver);
    await openDeck(window);
    await createNotes(window, driver);
    const reviews = await studyDeck(window);
    await checkOverviewAndStatistics(window, reviews);
    await checkLookAndLanguage(window);
    await backupAndRestore(window, driver);
    await csvOutAndIn(window, driver);
    await window.close();
  } catch (error) {
    saveScreen('main-road-failure');
    throw error;
  } finally {
    await driver.stop();
  }
});

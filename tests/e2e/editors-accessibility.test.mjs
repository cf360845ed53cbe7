// The card editor for keyboards and screen readers: the markdown toolbar is one tab stop walked by
// arrow keys, the formula menu is a menu with items walked by arrow keys, the table form takes the
// focus when opened from the keyboard and gives it back, multiple-choice answers keep their names
// once typed, the zoom reset is named by its percentage, a new mask's hint field takes the focus
// without moving the image, and the occlusion image is described by the note's prompt or the
// image's file name wherever it is shown.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { DECK, OCCLUSION_FILE, seedCollection } from './collection-seed.mjs';
import { solidPng } from './png.mjs';
import { eventuallyEqual, eventuallyMatch, openPage, sql, startHost, useBrowser } from './harness.mjs';
import { shoot } from './screenshots.mjs';

const browser = useBrowser();

const activeText = (page) => page.evaluate(() => document.activeElement?.textContent ?? '');

async function openSeededDeck(page, host, options) {
  await page.getByTestId('onboarding').waitFor();
  await seedCollection(page, host, options);
  await page.reload();
  await page.locator('nav button[data-section="decks"]').click();
  const ungrouped = page.getByRole('region', { name: 'No subject area', exact: true });
  await ungrouped.getByRole('button', { expanded: false }).click();
  await ungrouped.getByRole('button', { name: 'Open' }).click();
  await page.getByRole('heading', { name: DECK.name }).waitFor();
}

// The editor body's scroll offset and the image's top once two frames in a row have changed neither:
// by then a move that focus or layout would cause has had its frames to happen.
async function settledPlace(body, image) {
  return body.evaluate(async (element, picture) => {
    const read = () => ({ scroll: element.scrollTop, image: picture.getBoundingClientRect().y });
    let last = read();
    for (let still = 0; still < 2; ) {
      await new Promise((done) => requestAnimationFrame(done));
      const now = read();
      still = now.scroll === last.scroll && now.image === last.image ? still + 1 : 0;
      last = now;
    }
    return last;
  }, await image.elementHandle());
}

async function drawMask(page, from, to) {
  const box = await page.locator('[data-slot="mask-canvas"]').boundingBox();
  await page.mouse.move(box.x + from[0] * box.width, box.y + from[1] * box.height);
  await page.mouse.down();
  await page.mouse.move(box.x + to[0] * box.width, box.y + to[1] * box.height, { steps: 4 });
  await page.mouse.up();
}

test('toolbar, formula menu, table form, answer names, zoom reset and the new mask hint work from the keyboard and for screen readers', async () => {
  const host = await startHost();
  try {
    // Narrow and low: the mask list sits below the image, out of the editor body's view.
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1200, height: 720 });
    await openSeededDeck(page, host);
    await page.locator('main').getByRole('button', { name: 'New card', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'New card' });
    const question = dialog.getByLabel('Question', { exact: true });
    await question.fill('Energy: ');

    // The toolbar is one stop for Tab: arrow keys walk its buttons round, a disabled one included,
    // and Shift+Tab comes back to the button left last.
    const focusedTitle = () => page.evaluate(() => document.activeElement?.getAttribute('title') ?? document.activeElement?.tagName);
    await question.focus();
    await page.keyboard.press('Shift+Tab');
    await eventuallyEqual(focusedTitle, 'Undo (Ctrl+Z)');
    await page.keyboard.press('ArrowRight');
    await eventuallyEqual(focusedTitle, 'Redo (Ctrl+Y)');
    await eventuallyEqual(() => page.evaluate(() => document.activeElement?.getAttribute('aria-disabled')), 'true');
    await page.keyboard.press('ArrowRight');
    await eventuallyEqual(focusedTitle, 'Bold (Ctrl+B)');
    await page.keyboard.press('ArrowLeft');
    await eventuallyEqual(focusedTitle, 'Redo (Ctrl+Y)');
    await page.keyboard.press('ArrowLeft');
    await eventuallyEqual(focusedTitle, 'Undo (Ctrl+Z)');
    await page.keyboard.press('ArrowLeft');
    await eventuallyEqual(focusedTitle, 'Insert table');
    await page.keyboard.press('ArrowLeft');
    await eventuallyEqual(focusedTitle, 'Mathematical formula');
    await page.keyboard.press('Tab');
    await eventuallyEqual(() => question.evaluate((field) => field === document.activeElement), true);
    await page.keyboard.press('Shift+Tab');
    await eventuallyEqual(focusedTitle, 'Mathematical formula');
    await eventuallyEqual(() => question.inputValue(), 'Energy: ');
    await question.focus();

    // The formula menu: its items are menu items, arrows walk them round, Escape closes only the menu.
    const formula = dialog.getByRole('button', { name: 'Mathematical formula' }).first();
    await formula.click();
    const menu = dialog.getByRole('menu', { name: 'Mathematical formula' });
    await eventuallyEqual(() => menu.getByRole('menuitem').count(), 2);
    await eventuallyEqual(() => formula.getAttribute('aria-expanded'), 'true');
    await eventuallyMatch(() => activeText(page), /^Inline formula/);
    await page.keyboard.press('ArrowDown');
    await eventuallyMatch(() => activeText(page), /^Display formula/);
    await page.keyboard.press('ArrowDown');
    await eventuallyMatch(() => activeText(page), /^Inline formula/);
    await page.keyboard.press('ArrowUp');
    await eventuallyMatch(() => activeText(page), /^Display formula/);
    await page.keyboard.press('Home');
    await eventuallyMatch(() => activeText(page), /^Inline formula/);
    await page.keyboard.press('End');
    await eventuallyMatch(() => activeText(page), /^Display formula/);
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    await eventuallyEqual(() => formula.evaluate((button) => button === document.activeElement), true);
    await eventuallyEqual(() => dialog.isVisible(), true);
    await question.evaluate((field) => field.setSelectionRange(field.value.length, field.value.length));
    await formula.click();
    await eventuallyMatch(() => activeText(page), /^Inline formula/);
    await page.keyboard.press('Enter');
    await menu.waitFor({ state: 'detached' });
    await page.waitForFunction(() => document.activeElement?.tagName === 'TEXTAREA');
    await eventuallyEqual(() => question.inputValue(), 'Energy: $E = mc^2$');

    // The table form: a click leaves the focus in the text area, the keyboard takes it into the form;
    // Escape closes only the form and gives the focus back to its button.
    const tableButton = dialog.getByRole('button', { name: 'Insert table' }).first();
    const tableForm = dialog.getByRole('dialog', { name: 'Insert table' });
    await tableButton.click();
    await tableForm.getByLabel('Rows').waitFor();
    await eventuallyEqual(() => question.evaluate((field) => field === document.activeElement), true);
    await tableButton.click();
    await tableForm.waitFor({ state: 'detached' });
    await tableButton.focus();
    await page.keyboard.press('Enter');
    await eventuallyEqual(() => tableForm.getByLabel('Rows').evaluate((field) => field === document.activeElement), true);
    await page.keyboard.press('Escape');
    await tableForm.waitFor({ state: 'detached' });
    await eventuallyEqual(() => tableButton.evaluate((button) => button === document.activeElement), true);
    await eventuallyEqual(() => dialog.isVisible(), true);
    await eventuallyEqual(() => question.inputValue(), 'Energy: $E = mc^2$');

    // Multiple choice: every answer field is named by its number, also once typed into; in German too.
    await dialog.getByLabel('Card type').selectOption('multiple-choice');
    const firstAnswer = dialog.getByRole('textbox', { name: 'Answer 1', exact: true });
    await firstAnswer.fill('Nucleus');
    await dialog.getByRole('textbox', { name: 'Answer 2', exact: true }).fill('Ribosome');
    await eventuallyEqual(() => firstAnswer.inputValue(), 'Nucleus');

    // Image occlusion: the zoom reset's name holds the percentage it shows.
    await dialog.getByLabel('Card type').selectOption('image-occlusion');
    await dialog.locator('[data-slot="occlusion-image-picker"]').setInputFiles({ name: 'heart.png', mimeType: 'image/png', buffer: solidPng(600, 400) });
    const image = dialog.locator('[data-slot="mask-canvas"] img');
    await image.waitFor();
    await eventuallyEqual(() => image.getAttribute('alt'), 'heart.png');
    await dialog.getByRole('button', { name: '100% · Reset zoom', exact: true }).waitFor();
    // The zoom buttons keep their place while the canvas grows, so repeated clicks hit the same button.
    const zoomIn = dialog.getByRole('button', { name: 'Zoom in' });
    const placeBefore = await zoomIn.boundingBox();
    await zoomIn.click();
    await dialog.getByRole('button', { name: '125% · Reset zoom', exact: true }).waitFor();
    await image.evaluate((element) => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.deepEqual(await zoomIn.boundingBox(), placeBefore);
    await page.mouse.click(placeBefore.x + placeBefore.width / 2, placeBefore.y + placeBefore.height / 2);
    await dialog.getByRole('button', { name: '150% · Reset zoom', exact: true }).waitFor();
    await dialog.getByRole('button', { name: 'Zoom out' }).click();
    await dialog.getByRole('button', { name: '125% · Reset zoom', exact: true }).click();
    await dialog.getByRole('button', { name: '100% · Reset zoom', exact: true }).waitFor();

    // Scrolled to the image, a new mask's hint field below the fold takes the focus and nothing moves.
    const body = image.locator('xpath=ancestor::div[contains(@class, "overflow-y-auto")][1]');
    await image.evaluate((element) => element.scrollIntoView({ block: 'start' }));
    const before = await settledPlace(body, image);
    assert.ok(before.scroll > 0, 'the editor body is scrolled');
    await drawMask(page, [0.2, 0.7], [0.5, 0.95]);
    await dialog.getByText('1 study card will be created.').waitFor();
    await eventuallyEqual(() => page.evaluate(() => document.activeElement?.getAttribute('placeholder')), 'Optional hint');
    assert.deepEqual(await settledPlace(body, image), before);
    await shoot(page, 'editor-new-mask-hint-focused-dark');

    // The same names in German.
    const [settings] = await sql(page, 'SELECT daily_goal, request_retention, theme FROM app_settings WHERE id = 1');
    await page.evaluate((settings) => {
      const detail = { dailyGoal: settings.daily_goal, requestRetention: settings.request_retention, language: 'de', theme: settings.theme };
      window.dispatchEvent(new CustomEvent('tavori-learn:settings-changed', { detail }));
    }, settings);
    const german = page.getByRole('dialog', { name: 'Neue Karte' });
    await german.getByRole('button', { name: '100% · Zoom zuruecksetzen', exact: true }).waitFor();
    await german.getByLabel('Kartentyp').selectOption('multiple-choice');
    await german.getByRole('textbox', { name: 'Antwort 1', exact: true }).waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

test('the occlusion image is described by the note prompt in the item view, the mask editor and the study card, else by its file name', async () => {
  const host = await startHost();
  try {
    const { page, context, errors } = await openPage(browser(), host, { locale: 'en-US', width: 1440, height: 900 });
    await openSeededDeck(page, host);
    const prompt = 'Name the marked organelle';

    await page.getByRole('option').filter({ hasText: prompt }).click();
    const itemImage = page.getByTestId('learning-item-view').locator('[data-slot="image-occlusion"] img');
    await itemImage.waitFor();
    await eventuallyEqual(() => itemImage.getAttribute('alt'), prompt);

    await page.getByTestId('learning-item-view').getByRole('button', { name: 'Edit', exact: true }).click();
    const editor = page.getByRole('dialog', { name: 'Edit card' });
    const canvasImage = editor.locator('[data-slot="mask-canvas"] img');
    await canvasImage.waitFor();
    await eventuallyEqual(() => canvasImage.getAttribute('alt'), prompt);
    await editor.locator('footer').getByRole('button', { name: 'Cancel' }).click();
    await editor.waitFor({ state: 'detached' });

    // The study card, with the occlusion note's two cards alone in the deck.
    await sql(page, "DELETE FROM cards WHERE note_id <> 'n-occlusion'");
    const studyImage = page.getByTestId('review-session').locator('[data-slot="image-occlusion"] img');
    const studyAlt = async () => {
      await page.reload();
      await page.getByTestId('overview-deck').filter({ hasText: DECK.name }).click();
      await studyImage.waitFor();
      return studyImage.getAttribute('alt');
    };
    await eventuallyEqual(() => studyAlt(), prompt);

    // Without a prompt the stored image's file name describes it.
    const [note] = await sql(page, "SELECT content_json FROM card_notes WHERE id = 'n-occlusion'");
    await sql(page, "UPDATE card_notes SET content_json = $1 WHERE id = 'n-occlusion'", [JSON.stringify({ ...JSON.parse(note.content_json), prompt: '' })]);
    await eventuallyEqual(() => studyAlt(), OCCLUSION_FILE);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await host.stop();
  }
});

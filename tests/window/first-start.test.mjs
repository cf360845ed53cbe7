// The first start and the next one in the real window: what the display shows, not only what the
// page holds.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { By } from 'selenium-webdriver';
import { eventuallyEqual, saveScreen, startDriver } from './window-driver.mjs';

const heading = async (window, text) => {
  await window.waitForText(text, { within: 'h1, h2' });
  const [element] = await window.session.findElements(By.xpath(`//*[self::h1 or self::h2][contains(., '${text}')]`));
  return element;
};

test('the first start paints the onboarding in both languages, and the next start paints the overview', async () => {
  const driver = await startDriver();
  try {
    const first = await driver.open();
    await first.expectPainted(await heading(first, 'Choose your language'));
    saveScreen('first-start-onboarding');
    assert.equal(await first.script(() => localStorage.getItem('tavori-learn:has-launched')), '1');

    await first.click('Deutsch');
    await first.expectPainted(await heading(first, 'Sprache auswählen'));
    await first.expectPainted(await first.button('TAVORI Zirer starten'));
    await eventuallyEqual(() => first.script(() => document.documentElement.lang), 'de');
    await first.click('English');
    await first.expectPainted(await heading(first, 'Choose your language'));
    await first.click('Start TAVORI Zirer');
    await first.find('[data-testid="app-frame"]');
    await eventuallyEqual(async () => (await first.sql('SELECT language, onboarding_completed FROM app_settings WHERE id = 1'))[0], {
      language: 'en',
      onboarding_completed: 1,
    });
    await first.close();

    const next = await driver.open();
    await next.find('main[data-section="overview"]');
    await next.expectPainted(await heading(next, 'Today'));
    await next.expectPainted(await next.find('nav [aria-current="page"]'));
    saveScreen('next-start-overview');
    await next.close();
  } finally {
    await driver.stop();
  }
});

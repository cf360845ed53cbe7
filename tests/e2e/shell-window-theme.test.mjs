// The page tells the host the theme it applies, so native popups (select lists) follow it: at
// start from the stored setting and on every change in the sidebar.
import { test } from 'node:test';
import { eventuallyEqual, openPage, startHost, useBrowser } from './harness.mjs';

const browser = useBrowser();

// The test host records what the page told the toolkit.
const themeCalls = async (host) => (await fetch(`${host.url}/__test/themes`)).json();

test('the host hears the applied theme at start and on each change, also after a restart in the light theme', async () => {
  const host = await startHost();
  try {
    const { page, context } = await openPage(browser(), host, { locale: 'en-US', width: 1280 });
    await page.getByRole('button', { name: 'Start TAVORI Zirer' }).click();
    await page.getByTestId('app-frame').waitFor();
    // Onboarding applies the theme once when the settings load and once when they are saved.
    await eventuallyEqual(() => themeCalls(host), ['dark', 'dark']);

    await page.getByRole('button', { name: 'Light' }).click();
    await page.waitForFunction(() => !document.documentElement.classList.contains('dark'));
    await eventuallyEqual(() => themeCalls(host), ['dark', 'dark', 'light']);

    await page.reload();
    await page.getByTestId('app-frame').waitFor();
    await eventuallyEqual(() => themeCalls(host), ['dark', 'dark', 'light', 'light']);
    await context.close();
  } finally {
    await host.stop();
  }
});

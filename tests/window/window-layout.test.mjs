// The sidebar in the real window on a small screen: in a 1024x700 window (its view less the title bar)
// it fits without scrolling, and its last line is painted inside the window.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { eventually, saveScreen, startDriver } from './window-driver.mjs';

test('in a 1024x700 window the whole sidebar fits without scrolling', async () => {
  const driver = await startDriver();
  try {
    const window = await driver.open();
    // A 1024x700 window on a desktop, less its title bar.
    await window.session.manage().window().setRect({ x: 0, y: 0, width: 1024, height: 660 });
    await window.click('Start TAVORI Zirer');
    await window.find('[data-testid="app-frame"]');
    await eventually(async () => assert.ok((await window.script(() => window.innerHeight)) <= 660, 'the window is not 660 high yet'));

    // The whole sidebar fits the window's height: what it holds, laid out, is no taller than it.
    const lastLine = await window.find('aside > div:last-child > p');
    const placement = await window.script((line) => {
      const sidebar = line.closest('aside');
      const parts = [...sidebar.children];
      const style = getComputedStyle(sidebar);
      const laidOut = parts.reduce((sum, part) => sum + part.getBoundingClientRect().height, 0);
      return {
        needed: Math.ceil(laidOut + parseFloat(style.rowGap) * (parts.length - 1) + parseFloat(style.paddingTop) + parseFloat(style.paddingBottom)),
        shown: sidebar.clientHeight,
        lastLineBottom: line.getBoundingClientRect().bottom,
        height: window.innerHeight,
      };
    }, lastLine);
    console.log(`sidebar in a 1024x660 view: ${JSON.stringify(placement)}`);
    assert.ok(placement.needed <= placement.shown, `the sidebar needs more height than it has: ${JSON.stringify(placement)}`);
    assert.ok(placement.lastLineBottom <= placement.height, `the last line is cut off: ${JSON.stringify(placement)}`);
    await window.expectPainted(lastLine);
    saveScreen('sidebar-1024x660');

    await window.close();
  } finally {
    await driver.stop();
  }
});

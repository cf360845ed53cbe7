// The real program in the virtual display, driven by WebKitGTK's own WebDriver: each journey gets
// empty user folders and a driver whose sessions start the program in them (the program is started
// anew for each session, so a second session is the next start on the same folders).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { By, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { eventually } from '../e2e/harness.mjs';
import { captureScreen, countInk, dominantColour, screenPng } from './screen.mjs';

const repository = resolve(import.meta.dirname, '../..');
export const programPath = resolve(process.env.TAVORI_PROGRAM ?? join(repository, 'build/tavori-zirer'));
const driverPath = process.env.WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

// The journeys' waits are the browser journeys' own, with their bound for a busy machine.
export { eventually, eventuallyEqual, WAIT_LIMIT_MS } from '../e2e/harness.mjs';

// Keeps what the display shows in WINDOW_SCREENSHOTS (when set) as <name>.png, for a person to look at.
export function saveScreen(name) {
  const folder = process.env.WINDOW_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.png`), screenPng(captureScreen()));
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Empty user folders and a driver for them; `stop()` ends the driver (and any program it started)
// and removes the folders.
export async function startDriver() {
  const root = mkdtempSync(join(tmpdir(), 'tavori-window-'));
  const env = {
    ...process.env,
    HOME: join(root, 'home'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_STATE_HOME: join(root, 'state'),
    LANG: process.env.WINDOW_LANG ?? 'en_US.UTF-8',
  };
  mkdirSync(env.HOME, { recursive: true });
  const port = await freePort();
  // In a process group of its own, so that ending it also ends the program it started.
  const driver = spawn(driverPath, [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  driver.stderr.on('data', (chunk) => (log += chunk));
  const url = `http://127.0.0.1:${port}`;
  await eventually(async () => {
    assert.equal(driver.exitCode, null, `WebKitWebDriver ended: ${log}`);
    assert.ok((await fetch(`${url}/status`)).ok);
  });
  return {
    root,
    env,
    appConfig: join(env.XDG_CONFIG_HOME, 'app.tavori.zirer'),
    appData: join(env.XDG_DATA_HOME, 'app.tavori.zirer'),
    // Starts the program and gives its window.
    async open() {
      const session = WebDriver.createSession(new Executor(new HttpClient(url)), {
        'webkitgtk:browserOptions': { binary: programPath, args: ['--test-automation'] },
      });
      await session.getSession();
      return new Window(session);
    },
    async stop() {
      const ended = driver.exitCode === null ? new Promise((done) => driver.once('exit', done)) : null;
      try {
        process.kill(-driver.pid, 'SIGTERM');
      } catch {
        // The group has ended already.
      }
      await ended;
      driver.stderr.destroy();
      rmSync(root, { recursive: true, force: true });
    },
  };
}

const xpathText = (text) => (text.includes("'") ? `concat('${text.split("'").join(`', "'", '`)}')` : `'${text}'`);

// One start of the program: its window, seen and used as a user would.
export class Window {
  constructor(session) {
    this.session = session;
  }

  async close() {
    await this.session.quit();
  }

  script(body, ...args) {
    return this.session.executeScript(body, ...args);
  }

  // Runs `body` (an async function's source taking the arguments) in the page and gives its result.
  async run(body, ...args) {
    const result = await this.session.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (${body})(...Array.from(arguments).slice(0, -1)).then((value) => done({ value }), (error) => done({ error: String(error) }));`,
      ...args,
    );
    if (result.error !== undefined) throw new Error(result.error);
    return result.value;
  }

  // The host's own bridge, as the page calls it.
  invoke(name, args) {
    return this.run(
      `async (name, args) => {
        const response = await fetch('/__ipc/' + encodeURIComponent(name), { method: 'POST', body: JSON.stringify(args) });
        const text = await response.text();
        if (!response.ok) throw new Error(text);
        return JSON.parse(text);
      }`,
      name,
      args,
    );
  }

  async sql(query, values = []) {
    const db = await this.invoke('plugin:sql|load', { db: 'sqlite:tavori-learn.db' });
    const select = /^\s*(SELECT|PRAGMA)/i.test(query);
    return this.invoke(select ? 'plugin:sql|select' : 'plugin:sql|execute', { db, query, values });
  }

  // Queues answers for the next native dialogs: {open: [...], save: [...], message: [...]}.
  scriptDialogs(script) {
    return this.run(
      `async (script) => {
        const response = await fetch('/__test/dialogs', { method: 'POST', body: JSON.stringify(script) });
        if (!response.ok) throw new Error('scripting dialogs failed: ' + response.status);
      }`,
      script,
    );
  }

  dialogCalls() {
    return this.run(`async () => (await fetch('/__test/dialogs')).json()`);
  }

  // The first element the CSS selector finds once it is displayed.
  async find(css, { within, timeout } = {}) {
    return eventually(async () => {
      const [element] = await (within ?? this.session).findElements(By.css(css));
      assert.ok(element && (await element.isDisplayed()), `nothing shown for ${css}`);
      return element;
    }, { timeout });
  }

  // A displayed button (or link or role=button) whose text or accessible name contains `text`.
  async button(text, { within, exact = false } = {}) {
    const match = exact ? `normalize-space(.)=${xpathText(text)}` : `contains(normalize-space(.), ${xpathText(text)})`;
    const label = exact ? `@aria-label=${xpathText(text)}` : `contains(@aria-label, ${xpathText(text)})`;
    const xpath = `.//*[self::button or @role='button' or @role='tab' or @role='radio' or @role='option'][${match} or ${label} or @title=${xpathText(text)}]`;
    return eventually(async () => {
      const candidates = await (within ?? (await this.session.findElement(By.css('body')))).findElements(By.xpath(xpath));
      for (const candidate of candidates) {
        if ((await candidate.isDisplayed()) && (await candidate.isEnabled())) return candidate;
      }
      assert.fail(`no enabled button "${text}"`);
    });
  }

  // Clicks the label that holds `text` (a radio or checkbox is chosen through its label).
  async choose(text, { within } = {}) {
    const label = await eventually(async () => {
      const scope = within ?? (await this.session.findElement(By.css('body')));
      const [found] = await scope.findElements(By.xpath(`.//label[contains(normalize-space(.), ${xpathText(text)})]`));
      assert.ok(found && (await found.isDisplayed()), `no label "${text}"`);
      return found;
    });
    await label.click();
    return label;
  }

  async click(text, options) {
    await (await this.button(text, options)).click();
  }

  // Waits until the page shows the text somewhere (or inside the elements `within` selects).
  async waitForText(text, { within = 'body', timeout } = {}) {
    await eventually(async () => {
      const shown = await this.script(
        (css) => [...document.querySelectorAll(css)].map((element) => element.innerText).join('\n'),
        within,
      );
      assert.ok(shown.includes(text), `"${text}" not shown in ${within}`);
    }, { timeout });
  }

  async type(css, text, { within, clear = true } = {}) {
    const element = await this.find(css, { within });
    if (clear) await element.clear();
    await element.sendKeys(text);
    return element;
  }

  // Picks the option with the given text in the select that the CSS selector finds.
  async selectOption(css, text, { within } = {}) {
    const select = await this.find(css, { within });
    const option = await eventually(() => select.findElement(By.xpath(`.//option[normalize-space(.)=${xpathText(text)}]`)));
    await option.click();
  }

  // The field whose label says `text` (the label's `for`, or the field inside the label).
  async field(text, { within } = {}) {
    return eventually(async () => {
      const scope = within ?? (await this.session.findElement(By.css('body')));
      const labels = await scope.findElements(By.xpath(`.//label[normalize-space(.)=${xpathText(text)}]`));
      for (const label of labels) {
        const target = await label.getAttribute('for');
        const [field] = target
          ? await this.session.findElements(By.id(target))
          : await label.findElements(By.css('input, textarea, select'));
        if (field && (await field.isDisplayed())) return field;
      }
      const [byPlaceholder] = await scope.findElements(By.css(`[placeholder=${JSON.stringify(text)}], [aria-label=${JSON.stringify(text)}]`));
      assert.ok(byPlaceholder && (await byPlaceholder.isDisplayed()), `no field "${text}"`);
      return byPlaceholder;
    });
  }

  async fill(text, value, options) {
    const field = await this.field(text, options);
    await field.clear();
    await field.sendKeys(value);
    return field;
  }

  // Presses the mouse at one point of the element and releases it at another, moving in steps as a
  // hand does; the points are fractions of the element's width and height.
  async drag(element, from, to) {
    const rect = await element.getRect();
    const at = ([fx, fy]) => ({ origin: element, x: Math.round((fx - 0.5) * rect.width), y: Math.round((fy - 0.5) * rect.height) });
    const actions = this.session.actions({ async: true }).move(at(from)).press();
    for (let step = 1; step <= 4; step += 1) {
      actions.move(at([from[0] + ((to[0] - from[0]) * step) / 4, from[1] + ((to[1] - from[1]) * step) / 4]));
    }
    await actions.release().perform();
  }

  // A dialog of the page by its accessible name (its heading).
  async dialog(name) {
    return eventually(async () => {
      const dialogs = await this.session.findElements(By.css('[role="dialog"], [role="alertdialog"]'));
      for (const dialog of dialogs) {
        if (!(await dialog.isDisplayed())) continue;
        if ((await dialog.getText()).includes(name)) return dialog;
      }
      assert.fail(`no dialog "${name}"`);
    });
  }

  // Where the element lies on the screen: the window's place plus the element's place in the page.
  async screenRect(element) {
    const [windowRect, rect] = await Promise.all([
      this.session.manage().window().getRect(),
      this.script(
        (target) => {
          const box = target.getBoundingClientRect();
          return { x: box.x, y: box.y, width: box.width, height: box.height };
        },
        element,
      ),
    ]);
    return { x: windowRect.x + rect.x, y: windowRect.y + rect.y, width: rect.width, height: rect.height };
  }

  // The element's text is really drawn on the screen: inside its box the display shows ink that is
  // not the colour it stands on (an unpainted view shows only the window's background there).
  async expectPainted(element) {
    await eventually(async () => {
      const rect = await this.screenRect(element);
      assert.ok(rect.width > 4 && rect.height > 4, `no box for the element: ${JSON.stringify(rect)}`);
      const screen = captureScreen();
      const ink = countInk(screen, rect, dominantColour(screen, rect));
      assert.ok(ink >= Math.min(40, (rect.width * rect.height) / 50), `only ${ink} drawn pixels in ${JSON.stringify(rect)}`);
    });
  }
}

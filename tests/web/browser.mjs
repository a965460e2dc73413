// What the browser tests share: where the page and its peers are, the two
// browsers every test runs in (Debian's chromium through playwright-core,
// Debian's firefox-esr through puppeteer-core over WebDriver BiDi), and the
// page opened from disk with every request it makes counted. The tests see
// one small interface, TestPage, so each is written once for both.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe } from 'node:test';

import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

export const pagePath = process.env.FORM_WEB_PAGE ?? join(repository, 'build', 'web', 'form.html');
export const pageUrl = pathToFileURL(pagePath).href;
export const xmrenderPath = process.env.FORM_XMRENDER ??
  join(repository, 'build', 'native', 'tools', 'xmrender', 'xmrender');
export const pakwrightPath = process.env.FORM_PAKWRIGHT ??
  join(repository, 'build', 'native', 'tools', 'pakwright', 'pakwright');
// The program itself, which pakwright makes patch programs of.
export const formExePath = process.env.FORM_EXE ?? join(repository, 'build', 'win32', 'src', 'window', 'form.exe');
// Our own demo tune, written by the native build.
export const demoTunePath = process.env.FORM_DEMO_TUNE ??
  join(repository, 'build', 'native', 'tools', 'demotune', 'demotune.xm');
export const sharedDir = process.env.FORM_SHARED_DIR ?? join(repository, '..', 'shared');
export const songsDir = join(sharedDir, 'xm', 'songs');
// Screenshots land beside the page.
export const screenshotDir = dirname(pagePath);
export const screenshotPath = join(screenshotDir, 'screenshot.png');
// What the web build took from the program's code for the page (Form1's
// controls, the page's events), beside the page.
export const pageFactsPath = process.env.FORM_PAGE_FACTS ?? join(dirname(pagePath), 'page_facts.json');

// The browsers every test runs in; FORM_BROWSERS=chromium (or firefox)
// narrows a run by hand.
export const browserKinds = (process.env.FORM_BROWSERS ?? 'chromium,firefox').split(',').filter(Boolean);

// What a desktop browser window shows unless a test asks for another size.
const kDesktopViewport = { width: 1280, height: 720 };

export function requireBuilt(path, preset) {
  if (!existsSync(path)) {
    throw new Error(`${path} is missing: build the ${preset} preset first`);
  }
}

export function pageFacts() {
  requireBuilt(pageFactsPath, 'web');
  return JSON.parse(readFileSync(pageFactsPath, 'utf8'));
}

// The number the page and the program know an event of the page by.
export function pageEventNumber(name) {
  const number = pageFacts().pageEvents.findIndex((event) => event.name === name);
  if (number < 0) throw new Error(`${pageFactsPath} has no page event ${name}`);
  return number;
}

// The shared songs, or nothing when the folder is absent.
export function sharedSongs() {
  if (!existsSync(songsDir)) return [];
  return readdirSync(songsDir).filter((name) => name.endsWith('.xm')).sort()
    .map((name) => join(songsDir, name));
}

export const pause = (ms) => new Promise((done) => setTimeout(done, ms));

function installed(command, setup) {
  const found = execFileSync('sh', ['-c', `command -v ${command} || true`], { encoding: 'utf8' }).trim();
  if (found === '') throw new Error(`${command} is not on PATH (${setup})`);
  return found;
}

// A file for a file input: a path, or { name, buffer } built in code.
const isPath = (file) => typeof file === 'string';

// In the page: the element a selector names, and what the tests ask of it.
function elementFacts([selector, what, name]) {
  const found = document.querySelector(selector);
  if (what === 'exists') return found !== null;
  if (found === null) throw new Error(`no element ${selector}`);
  switch (what) {
    case 'text': return found.textContent;
    case 'value': return found.value;
    case 'visible': return found.checkVisibility();
    case 'enabled': return !found.disabled;
    case 'attribute': return found.getAttribute(name);
    case 'focus': found.focus(); return null;
    default: throw new Error(`no fact ${what}`);
  }
}

// One page of a test. The facts are read in the page the same way in both
// browsers; only driving it differs (ChromiumPage, FirefoxPage).
class TestPage {
  constructor(kind) {
    this.kind = kind;
    // Every address the page, its workers and its worklets asked for.
    this.requests = [];
    // Errors of the page's script: a test fails on any.
    this.errors = [];
  }

  text(selector) { return this.evaluate(elementFacts, [selector, 'text']); }
  value(selector) { return this.evaluate(elementFacts, [selector, 'value']); }
  visible(selector) { return this.evaluate(elementFacts, [selector, 'visible']); }
  enabled(selector) { return this.evaluate(elementFacts, [selector, 'enabled']); }
  attribute(selector, name) { return this.evaluate(elementFacts, [selector, 'attribute', name]); }
  exists(selector) { return this.evaluate(elementFacts, [selector, 'exists']); }
  focus(selector) { return this.evaluate(elementFacts, [selector, 'focus']); }
  title() { return this.evaluate(() => document.title); }
  url() { return this.evaluate(() => location.href); }

  // Waits until the program in the page has handled everything asked of it.
  idle() { return this.evaluate(() => window.form.idle()); }

  // The notes shown, in order, each closed with OK as it comes, until the
  // program has handled everything asked of it.
  async takeNotes() {
    const notes = [];
    for (;;) {
      await this.idle();
      if (!(await this.visible('#note'))) return notes;
      notes.push(await this.text('#note-text'));
      await this.click('#note-ok');
    }
  }

  // The status line: its text and colour.
  status() {
    return this.evaluate(() => {
      const status = document.getElementById('status');
      return { text: status.textContent, colour: getComputedStyle(status).color };
    });
  }

  // The address a request was made for counts unless it never leaves the
  // page: the page's own scripts come from data: addresses, which Firefox
  // lists as requests and Chromium does not.
  noteRequest(url) {
    if (!url.startsWith('data:') && !url.startsWith('blob:')) this.requests.push(url);
  }

  // Every request but the one for the page itself (which Firefox does not
  // list for a file).
  async requestsBeyondPage() {
    const own = await this.url();
    return this.requests.filter((url) => url !== own);
  }

  // Runs action; resolves with the file the page handed over as a download:
  // { name, bytes }.
  async expectDownload(action) { throw new Error(`expectDownload ${action}`); }
  // Runs action; resolves with the page's file dialog it opened:
  // { id, multiple, accept(files), cancel() }.
  async expectFileChooser(action) { throw new Error(`expectFileChooser ${action}`); }
}

class ChromiumPage extends TestPage {
  async open(browser, { beforePage, beforePageArg, url, viewport, colorScheme }) {
    this.context = await browser.newContext({ acceptDownloads: true, viewport, colorScheme });
    if (beforePage !== undefined) await this.context.addInitScript(beforePage, beforePageArg);
    this.context.on('request', (request) => this.noteRequest(request.url()));
    this.page = await this.context.newPage();
    this.page.on('websocket', (socket) => this.noteRequest(socket.url()));
    this.page.on('pageerror', (error) => this.errors.push(error));
    this.downloads = [];
    this.page.on('download', (download) => this.downloads.push(download.suggestedFilename()));
    await this.page.goto(url);
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  waitFor(fn, arg, { timeout = 30000 } = {}) { return this.page.waitForFunction(fn, arg, { timeout }); }
  click(selector) { return this.page.click(selector); }
  press(key) { return this.page.keyboard.press(key); }
  screenshot(options) { return this.page.screenshot(options); }
  setViewport(size) { return this.page.setViewportSize(size); }
  downloadNames() { return this.downloads; }
  close() { return this.context.close(); }

  setFiles(selector, files) {
    const list = (Array.isArray(files) ? files : [files]).map((file) =>
      (isPath(file) ? file : { mimeType: 'application/octet-stream', ...file }));
    return this.page.setInputFiles(selector, list);
  }

  async expectDownload(action) {
    const [download] = await Promise.all([this.page.waitForEvent('download'), action()]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
  }

  async expectFileChooser(action) {
    const [chooser] = await Promise.all([this.page.waitForEvent('filechooser'), action()]);
    return {
      id: await chooser.element().getAttribute('id'),
      multiple: chooser.isMultiple(),
      accept: (files) => chooser.setFiles(files),
      // An unchanged choice is the browser's cancel.
      cancel: () => chooser.setFiles([]),
    };
  }
}

// Headless Firefox has no file dialog to show: it cancels the one a click
// opens at once, before the test's choice arrives. No user's Firefox does
// that, so the page is spared that one cancel.
function spareHeadlessPickerCancels() {
  window.addEventListener('cancel', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type === 'file' && window.formPickerCancels > 0) {
      window.formPickerCancels--;
      window.formPickerInput = event.target.id;
      event.stopImmediatePropagation();
    }
  }, true);
}

class FirefoxPage extends TestPage {
  async open(browser, { beforePage, beforePageArg, url, viewport }) {
    this.folder = mkdtempSync(join(tmpdir(), 'form-firefox-'));
    this.downloadFolder = join(this.folder, 'downloads');
    mkdirSync(this.downloadFolder);
    this.uploads = 0;
    this.context = await browser.createBrowserContext({
      downloadBehavior: { policy: 'allow', downloadPath: this.downloadFolder },
    });
    this.page = await this.context.newPage();
    await this.page.setViewport(viewport);
    await this.page.evaluateOnNewDocument(spareHeadlessPickerCancels);
    if (beforePage !== undefined) await this.page.evaluateOnNewDocument(beforePage, beforePageArg);
    this.page.on('request', (request) => this.noteRequest(request.url()));
    this.page.on('pageerror', (error) => this.errors.push(error));
    await this.page.goto(url);
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  waitFor(fn, arg, { timeout = 30000 } = {}) { return this.page.waitForFunction(fn, { timeout }, arg); }
  // As Playwright clicks: once the element shows and takes clicks.
  async click(selector) {
    await this.waitFor((selector) => {
      const found = document.querySelector(selector);
      return found !== null && found.checkVisibility() && !found.disabled;
    }, selector);
    await (await this.page.$(selector)).click();
  }

  // Over BiDi the space bar is known by its character only; "Shift+Tab"
  // holds the modifiers down around the key.
  async press(keys) {
    const [key, ...modifiers] = keys.split('+').reverse();
    for (const modifier of modifiers) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key === 'Space' ? ' ' : key);
    for (const modifier of modifiers) await this.page.keyboard.up(modifier);
  }
  setViewport(size) { return this.page.setViewport(size); }

  async screenshot({ path, clip, fullPage } = {}) {
    const picture = Buffer.from(await this.page.screenshot({ clip, fullPage }));
    if (path !== undefined) writeFileSync(path, picture);
    return picture;
  }

  async close() {
    await this.context.close();
    rmSync(this.folder, { recursive: true, force: true });
  }

  // puppeteer hands a file input only files on disk: those built in code
  // go into a folder of their own first, under their names.
  async setFiles(selector, files) {
    const folder = join(this.folder, `upload-${this.uploads++}`);
    mkdirSync(folder);
    const paths = (Array.isArray(files) ? files : [files]).map((file) => {
      if (isPath(file)) return file;
      const path = join(folder, file.name);
      writeFileSync(path, file.buffer);
      return path;
    });
    const input = await this.page.$(selector);
    if (input === null) throw new Error(`no element ${selector}`);
    await input.uploadFile(...paths);
  }

  // The downloads complete in the folder: the files without Firefox's
  // ".part" beside them.
  downloadNames() {
    const names = readdirSync(this.downloadFolder);
    return names.some((name) => name.endsWith('.part')) ? [] : names;
  }

  // Firefox tells of no download: the file is there once no ".part" is
  // left and its size has stopped growing.
  async expectDownload(action) {
    const before = new Set(this.downloadNames());
    await action();
    const deadline = Date.now() + 30000;
    let last = null;
    for (;;) {
      const name = this.downloadNames().find((candidate) => !before.has(candidate));
      if (name !== undefined) {
        const size = statSync(join(this.downloadFolder, name)).size;
        if (last?.name === name && last.size === size) {
          return { name, bytes: readFileSync(join(this.downloadFolder, name)) };
        }
        last = { name, size };
      }
      if (Date.now() > deadline) throw new Error('no download arrived');
      await pause(100);
    }
  }

  async expectFileChooser(action) {
    await this.evaluate(() => { window.formPickerCancels = 1; });
    const [chooser] = await Promise.all([this.page.waitForFileChooser(), action()]);
    await this.waitFor(() => window.formPickerCancels === 0, undefined, { timeout: 5000 });
    return {
      id: await this.evaluate(() => window.formPickerInput),
      multiple: chooser.isMultiple(),
      accept: (files) => chooser.accept(files),
      cancel: () => chooser.cancel(),
    };
  }
}

// Debian's chromium under playwright-core, for what needs Playwright's own
// API (the page's benchmark times its downloads by their events).
export function launchChromium() {
  return chromium.launch({
    executablePath: installed('chromium', 'scripts/setup.sh installs it'),
    headless: true,
    // Chromium's sandbox cannot run as root.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}

// Each browser as a test gets it: launched once per group of tests, every
// test's page a fresh context of it.
class Harness {
  constructor(kind) {
    this.kind = kind;
    this.browsers = new Map();
  }

  requireBuilt() { requireBuilt(pagePath, 'web'); }

  // The installed browser, never one of the drivers' own; nothing of its
  // own that would reach out to the network. Firefox's look (light or
  // dark) is a setting of the browser, so dark mode is a browser of its own.
  async browser(colorScheme = 'light') {
    const key = this.kind === 'firefox' ? colorScheme : 'any';
    if (!this.browsers.has(key)) this.browsers.set(key, this.launch(colorScheme));
    return this.browsers.get(key);
  }

  launch(colorScheme) {
    if (this.kind === 'chromium') return launchChromium();
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: installed('firefox-esr', 'scripts/setup.sh installs it'),
      headless: true,
      defaultViewport: kDesktopViewport,
      extraPrefsFirefox: {
        // Without a sound device an audio context would stay suspended.
        // This stand-in device runs at 44.1 kHz; Firefox resamples the
        // page's 48 kHz for it, as for a real one.
        'media.cubeb.force_mock_context': true,
        // puppeteer relaxes it; users have it, so the page is tested with it.
        'security.fileuri.strict_origin_policy': true,
        // 0 dark, 1 light.
        'layout.css.prefers-color-scheme.content-override': colorScheme === 'dark' ? 0 : 1,
      },
    });
  }

  // A fresh page on the page file (or another page made of it). beforePage,
  // when given, runs in the page before its own script, given
  // beforePageArg. Resolves once the program's code runs there.
  async open({ beforePage, beforePageArg, url = pageUrl, viewport = kDesktopViewport, colorScheme = 'light',
               ready = true } = {}) {
    this.requireBuilt();
    const page = this.kind === 'chromium' ? new ChromiumPage(this.kind) : new FirefoxPage(this.kind);
    await page.open(await this.browser(colorScheme),
                    { beforePage, beforePageArg, url, viewport, colorScheme });
    if (ready) await page.evaluate(() => window.form.ready);
    return page;
  }

  async close() {
    for (const browser of this.browsers.values()) await (await browser).close();
    this.browsers.clear();
  }
}

// The group of tests body defines, once in each browser; the browsers run
// side by side, each its tests one after another. body gets the browser's
// harness: open() gives a page of it, kind names it.
export function inEachBrowser(title, body) {
  describe(title, { concurrency: browserKinds.length }, () => {
    for (const kind of browserKinds) {
      describe(`${title} (${kind})`, { concurrency: 1 }, () => {
        const harness = new Harness(kind);
        after(() => harness.close());
        before(() => harness.browser());
        body(harness);
      });
    }
  });
}

// A folder of its own for a test's files.
export function scratchFolder() {
  return mkdtempSync(join(tmpdir(), 'form-web-'));
}

// Runs pakwright; its output, or a failure with its messages.
export function pakwright(...args) {
  const run = spawnSync(pakwrightPath, args, { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`pakwright ${args.join(' ')}: exit ${run.status}\n${run.stderr}`);
  return run.stdout;
}

// Bytes into the page: base64 crosses the protocol as a plain string.
export function base64Of(buffer) {
  return Buffer.from(buffer).toString('base64');
}

// The samples of a WAV file's data chunk.
export function wavSamples(wav) {
  let at = 12;
  while (at + 8 <= wav.length) {
    const id = wav.toString('ascii', at, at + 4);
    const size = wav.readUInt32LE(at + 4);
    if (id === 'data') return wav.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk in the WAV file');
}

// Where two sample buffers part, as a message; null when they are equal.
export function firstDifference(got, want) {
  const count = Math.min(got.length, want.length) >> 1;
  for (let i = 0; i < count; i++) {
    if (got.readInt16LE(2 * i) !== want.readInt16LE(2 * i)) {
      const frame = i >> 1;
      return `sample ${i} (frame ${frame}, block ${Math.floor(frame / 1024)}, ` +
        `${i & 1 ? 'right' : 'left'}): ${got.readInt16LE(2 * i)} instead of ${want.readInt16LE(2 * i)}`;
    }
  }
  if (got.length !== want.length) return `${got.length} bytes instead of ${want.length}`;
  return null;
}

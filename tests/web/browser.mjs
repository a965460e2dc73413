// What the browser tests share: where the page and its peers are, Debian's
// chromium driven by playwright-core, and the page opened from disk with
// every request it makes counted.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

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
export const screenshotPath = join(dirname(pagePath), 'screenshot.png');
// What the web build took from the program's code for the page (Form1's
// controls, the page's events), beside the page.
export const pageFactsPath = process.env.FORM_PAGE_FACTS ?? join(dirname(pagePath), 'page_facts.json');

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

function installedChromium() {
  const found = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  if (found === '') throw new Error('chromium is not on PATH (scripts/setup.sh installs it)');
  return found;
}

// The installed browser, never one of Playwright's own; nothing of its own
// that would reach out to the network.
export async function launchBrowser() {
  requireBuilt(pagePath, 'web');
  const runsAsRoot = process.getuid?.() === 0;
  return chromium.launch({
    executablePath: installedChromium(),
    headless: true,
    // Chromium's sandbox cannot run as root.
    chromiumSandbox: !runsAsRoot,
    args: [
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

// A fresh page on the page file (or another page made of it). Every
// request of the page, its workers and its worklets is kept in `requests`;
// errors of its script fail the test through `errors`. beforePage, when
// given, runs in the page before its own script, given beforePageArg.
export async function openPage(browser, { beforePage, beforePageArg, url = pageUrl } = {}) {
  const context = await browser.newContext({ acceptDownloads: true });
  if (beforePage !== undefined) await context.addInitScript(beforePage, beforePageArg);
  const requests = [];
  const errors = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = await context.newPage();
  page.on('websocket', (socket) => requests.push(socket.url()));
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(url);
  await page.evaluate(() => window.form.ready);
  return { context, page, requests, errors };
}

// Waits until the program in the page has handled everything asked of it.
export async function idle(page) {
  await page.evaluate(() => window.form.idle());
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

// The bytes of a download, once it is complete.
export async function downloadedBytes(download) {
  return readFileSync(await download.path());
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

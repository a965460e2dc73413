// What the maker's tests share: maker.html opened from disk with every
// request counted, its inputs filled, its make run to the zip, the zip
// unpacked, and `pakwright make --html` run on the same inputs.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { downloadedBytes, pagePath, pakwrightPath, requireBuilt } from './browser.mjs';

// Beside form.html, in the web build; the web build makes it only when it
// is given the win32 build's form.exe (scripts/test.sh gives it).
export const makerPagePath = process.env.FORM_MAKER_PAGE ?? join(dirname(pagePath), 'maker.html');
export const makerPageUrl = pathToFileURL(makerPagePath).href;
export const makerScreenshotPath = join(dirname(makerPagePath), 'maker-screenshot.png');

export function requireMaker() {
  requireBuilt(makerPagePath, 'web (with -DFORM_WIN32_FORM_EXE, as scripts/test.sh gives it)');
}

// A fresh maker page: its requests in `requests`, its script's errors in
// `errors`; resolved once the first preview stands.
export async function openMaker(browser) {
  requireMaker();
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 920, height: 900 } });
  const requests = [];
  const errors = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = await context.newPage();
  page.on('websocket', (socket) => requests.push(socket.url()));
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(makerPageUrl);
  await page.evaluate(() => window.maker.ready);
  await makerIdle(page);
  return { context, page, requests, errors };
}

export async function makerIdle(page) {
  await page.evaluate(() => window.maker.idle());
}

// The file inputs of the page by the names of pakwright make's options.
const kFileInputIds = {
  original: '#original-input', modified: '#modified-input', ips: '#ips-input', picture: '#picture-input',
  music: '#music-input', text: '#text-input',
};

// inputs: { original, modified, ips, picture, music, text: paths;
// fit, keepTail: booleans; name, date: texts }. Fields not named are left
// as they are.
export async function fillMaker(page, inputs) {
  for (const [option, id] of Object.entries(kFileInputIds)) {
    if (inputs[option] !== undefined) await page.setInputFiles(id, inputs[option]);
  }
  if (inputs.fit !== undefined) await page.setChecked('#fit-input', inputs.fit);
  if (inputs.keepTail !== undefined) await page.setChecked('#keep-tail-input', inputs.keepTail);
  if (inputs.name !== undefined) await page.fill('#name-input', inputs.name);
  if (inputs.date !== undefined) await page.fill('#date-input', inputs.date);
  // Typing waits a moment before the preview follows.
  await page.waitForTimeout(400);
  await makerIdle(page);
}

// Presses "Make": the download (null when none came) and the status.
export async function make(page) {
  const download = page.waitForEvent('download', { timeout: 60000 }).catch(() => null);
  await page.click('#make-button');
  await makerIdle(page);
  const made = await Promise.race([download, new Promise((resolve) => setTimeout(() => resolve(null), 500))]);
  return { download: made, status: await page.textContent('#maker-status') };
}

// The zip's files by their names inside it.
export async function unzipped(download, folder) {
  mkdirSync(folder, { recursive: true });
  const zip = join(folder, download.suggestedFilename());
  writeFileSync(zip, await downloadedBytes(download));
  const into = join(folder, 'unzipped');
  mkdirSync(into, { recursive: true });
  const run = spawnSync('unzip', ['-o', '-q', zip, '-d', into], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`unzip ${zip}: ${run.stderr}`);
  const files = {};
  for (const entry of readdirSync(into, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) {
      const path = join(entry.parentPath ?? entry.path, entry.name);
      files[path.slice(into.length + 1)] = readFileSync(path);
    }
  }
  return files;
}

// pakwright make --html on the same inputs, run in folder so that its
// messages name the files as the page does: { status, files, stdout, stderr }.
export function pakwrightMake(folder, inputs, { program, page }) {
  const args = ['make', '--program', program, '--out', join('out', `${inputs.name ?? 'fix'}.exe`),
                '--date', inputs.date, '--html', '--page', page];
  for (const option of ['original', 'modified', 'ips', 'picture', 'music', 'text']) {
    if (inputs[option] !== undefined) args.push(`--${option}`, inputs[option]);
  }
  if (inputs.fit) args.push('--picture-fit');
  if (inputs.keepTail) args.push('--keep-tail');
  const run = spawnSync(pakwrightPath, args, { cwd: folder, encoding: 'utf8' });
  const files = {};
  if (run.status === 0) {
    for (const name of readdirSync(join(folder, 'out'))) files[name] = readFileSync(join(folder, 'out', name));
  }
  return { status: run.status, files, stdout: run.stdout, stderr: run.stderr };
}

// The background picture a program carries, as Windows reads its bitmap
// resource: the header of a 318 x 224, 24-bit bitmap, then its rows
// bottom-up in blue, green, red. As RGBA, top row first.
export function carriedPicture(program, width = 318, height = 224) {
  const header = Buffer.alloc(16);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(width, 4);
  header.writeInt32LE(height, 8);
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(24, 14);
  const at = program.indexOf(header);
  if (at < 0 || program.indexOf(header, at + 1) >= 0) throw new Error('no single 318 x 224 bitmap in the program');
  const pixels = at + 40;
  const rowSize = Math.ceil(width * 3 / 4) * 4;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const row = pixels + (height - 1 - y) * rowSize;
    for (let x = 0; x < width; x++) {
      const to = (y * width + x) * 4;
      rgba[to] = program[row + 3 * x + 2];
      rgba[to + 1] = program[row + 3 * x + 1];
      rgba[to + 2] = program[row + 3 * x];
      rgba[to + 3] = 255;
    }
  }
  return rgba;
}

// The preview's picture as its canvas holds it, RGBA, top row first.
export async function previewPicture(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < pixels.length; i++) binary += String.fromCharCode(pixels[i]);
    return btoa(binary);
  });
  return Buffer.from(data, 'base64');
}

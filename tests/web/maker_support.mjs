// What the maker's tests share: maker.html opened from disk in a browser of
// the harness (browser.mjs), its inputs filled, its make run to the zip or
// to its refusal, the zip unpacked, and `pakwright make --html` run on the
// same inputs.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { pagePath, pakwrightPath, pause, requireBuilt, screenshotDir } from './browser.mjs';

// Beside form.html, in the web build; the web build makes it only when it
// is given the win32 build's form.exe (scripts/test.sh gives it).
export const makerPagePath = process.env.FORM_MAKER_PAGE ?? join(dirname(pagePath), 'maker.html');
export const makerPageUrl = pathToFileURL(makerPagePath).href;
export const makerScreenshotPath = join(screenshotDir, 'maker-screenshot.png');

// Wide enough for the inputs and the preview side by side.
const kMakerViewport = { width: 920, height: 900 };

export function requireMaker() {
  requireBuilt(makerPagePath, 'web (with -DFORM_WIN32_FORM_EXE, as scripts/test.sh gives it)');
}

export const makerIdle = (page) => page.evaluate(() => window.maker.idle());

// A fresh maker page of the harness's browser, once its first preview
// stands.
export async function openMaker(browser) {
  requireMaker();
  const page = await browser.open({ url: makerPageUrl, ready: false, viewport: kMakerViewport });
  await page.evaluate(() => window.maker.ready);
  await makerIdle(page);
  return page;
}

// The file inputs of the page by the names of pakwright make's options.
const kFileInputIds = {
  original: '#original-input', modified: '#modified-input', ips: '#ips-input', picture: '#picture-input',
  music: '#music-input', text: '#text-input',
};

// As the user ticks a box or types a field.
function setField([id, value]) {
  const field = document.getElementById(id);
  if (field.type === 'checkbox') {
    if (field.checked === value) return;
    field.checked = value;
    field.dispatchEvent(new Event('change', { bubbles: true }));
  } else {
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
}

// inputs: { original, modified, ips, picture, music, text: paths;
// fit, keepTail, disjoint: booleans; name, date: texts }. Fields not named are left
// as they are.
export async function fillMaker(page, inputs) {
  for (const [option, id] of Object.entries(kFileInputIds)) {
    if (inputs[option] !== undefined) await page.setFiles(id, inputs[option]);
  }
  for (const [option, id] of [['fit', 'fit-input'], ['keepTail', 'keep-tail-input'], ['disjoint', 'disjoint-input'],
    ['name', 'name-input'],
    ['date', 'date-input']]) {
    if (inputs[option] !== undefined) await page.evaluate(setField, [id, inputs[option]]);
  }
  // Typing waits a moment before the preview follows.
  await pause(400);
  await makerIdle(page);
}

// Presses "Make", which must hand over the zip: { zip: { name, bytes },
// status }.
export async function makeFolder(page) {
  const zip = await page.expectDownload(() => page.click('#make-button'));
  await makerIdle(page);
  return { zip, status: await page.text('#maker-status') };
}

// Presses "Make", which must refuse: { downloads (how many arrived),
// status }.
export async function makeRefused(page) {
  const before = (await page.downloadNames()).length;
  await page.click('#make-button');
  await makerIdle(page);
  await pause(500);
  return { downloads: (await page.downloadNames()).length - before, status: await page.text('#maker-status') };
}

// The zip's files by their names inside it.
export function unzipped(zip, folder) {
  mkdirSync(folder, { recursive: true });
  const path = join(folder, zip.name);
  writeFileSync(path, zip.bytes);
  const into = join(folder, 'unzipped');
  mkdirSync(into, { recursive: true });
  const run = spawnSync('unzip', ['-o', '-q', path, '-d', into], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`unzip ${path}: ${run.stderr}`);
  const files = {};
  for (const entry of readdirSync(into, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) {
      const file = join(entry.parentPath ?? entry.path, entry.name);
      files[file.slice(into.length + 1)] = readFileSync(file);
    }
  }
  return files;
}

// pakwright make --html on the same inputs (the original beside an .ips as
// --expect), run in folder so that its messages name the files as the page
// does: { status, files, stdout, stderr }.
export function pakwrightMake(folder, inputs, { program, page }) {
  const args = ['make', '--program', program, '--out', join('out', `${inputs.name ?? 'fix'}.exe`),
                '--date', inputs.date, '--html', '--page', page];
  for (const option of ['original', 'modified', 'ips', 'picture', 'music', 'text']) {
    // With a ready .ips the original is the file it is for.
    const name = option === 'original' && inputs.ips !== undefined ? 'expect' : option;
    if (inputs[option] !== undefined) args.push(`--${name}`, inputs[option]);
  }
  if (inputs.fit) args.push('--picture-fit');
  if (inputs.keepTail) args.push('--keep-tail');
  if (inputs.disjoint) args.push('--layout', 'disjoint');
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

// The page's benchmark: how long the page takes from "Patch!" to the
// downloaded file for the large patch (20,000 records on a 16 MB target),
// beside a page that only hands the target back as a download (the
// browser's own floor) and `pakwright apply` on the same pair. Goal: what
// the page adds beyond the floor at most 3 times pakwright apply.
//
// And the maker's page (maker.html): from "Make" to the zip downloaded for
// the 16 MB pair of the diff's benchmark, beside a page that reads the two
// files and downloads a file of the zip's size (the floor), and `pakwright
// make --html` on the same pair. Goal: the maker beyond the floor at most 3
// times pakwright make; its worker's peak WebAssembly memory at most both
// files plus 64 MiB.
//
//   node web_bench.mjs FOLDER PAKWRIGHT FORM.EXE
//   (FOLDER holds fix.exe and game.bin, original.bin and modified.bin)
//
// Each figure is the median of several rounds.
import { spawnSync } from 'node:child_process';
import { copyFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium, pagePath, pageUrl } from '../../tests/web/browser.mjs';
import { makerPagePath, makerPageUrl } from '../../tests/web/maker_support.mjs';

const kRounds = 7;
const kGoal = 3;

const [folder, pakwright, formExe] = process.argv.slice(2);
if (folder === undefined || pakwright === undefined || formExe === undefined) {
  console.error('usage: node web_bench.mjs FOLDER PAKWRIGHT FORM.EXE');
  process.exit(2);
}
const program = join(folder, 'fix.exe');
const target = join(folder, 'game.bin');
const original = join(folder, 'original.bin');
const modified = join(folder, 'modified.bin');
const kMakerGoal = 3;
const kMemoryAbove = 64 * 1024 * 1024;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

// Milliseconds from the click on button to the download's last byte on disk.
async function clickToDownload(page, button) {
  const start = performance.now();
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  await download.path();
  const took = performance.now() - start;
  await download.delete();
  return took;
}

// The floor: the target, read when chosen as the page reads it, handed back
// as a download on a click.
const floorPage = `<!DOCTYPE html><meta charset="utf-8"><title>floor</title>
<input type="file" id="target-input"><button id="patch-button">Patch!</button>
<script>
window.target = null;
const input = document.getElementById('target-input');
input.addEventListener('change', async () => {
  const file = input.files[0];
  input.value = '';
  window.target = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
});
document.getElementById('patch-button').addEventListener('click', () => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([window.target.bytes], { type: 'application/octet-stream' }));
  link.download = window.target.name;
  link.click();
});
</script>`;

// The maker's floor: the two files read, and a file of the zip's size
// handed back as a download, on a click.
const makerFloorPage = `<!DOCTYPE html><meta charset="utf-8"><title>maker floor</title>
<input type="file" id="original-input"><input type="file" id="modified-input">
<button id="make-button">Make</button>
<script>
window.zipSize = 0;
document.getElementById('make-button').addEventListener('click', async () => {
  const read = (id) => document.getElementById(id).files[0].arrayBuffer();
  const files = await Promise.all([read('original-input'), read('modified-input')]);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([new Uint8Array(window.zipSize)], { type: 'application/zip' }));
  link.download = 'fix.zip';
  link.click();
  window.read = files.length;
});
</script>`;

const idle = (page) => page.evaluate(() => window.form.idle());
const makerIdle = (page) => page.evaluate(() => window.maker.idle());

const browser = await launchChromium();
const times = { page: [], floor: [], apply: [], maker: [], makerFloor: [], make: [] };
let workerMemory = 0;
let zipSize = 0;
try {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(pageUrl);
  await page.evaluate(() => window.form.ready);
  await page.setInputFiles('#patch-input', program);
  for (let round = 0; round < kRounds; round++) {
    await page.setInputFiles('#target-input', target);
    await idle(page);
    times.page.push(await clickToDownload(page, '#patch-button'));
    await idle(page);
    await page.click('#note-ok');
  }
  await context.close();

  const floorPath = join(folder, 'floor.html');
  writeFileSync(floorPath, floorPage);
  const floor = await browser.newContext({ acceptDownloads: true });
  const floorTab = await floor.newPage();
  await floorTab.goto(pathToFileURL(floorPath).href);
  for (let round = 0; round < kRounds; round++) {
    await floorTab.setInputFiles('#target-input', target);
    await floorTab.waitForFunction(() => window.target !== null);
    times.floor.push(await clickToDownload(floorTab, '#patch-button'));
    await floorTab.evaluate(() => { window.target = null; });
  }
  await floor.close();

  const maker = await browser.newContext({ acceptDownloads: true });
  const makerTab = await maker.newPage();
  await makerTab.goto(makerPageUrl);
  await makerTab.evaluate(() => window.maker.ready);
  await makerTab.setInputFiles('#original-input', original);
  await makerTab.setInputFiles('#modified-input', modified);
  // The preview has made its patch before the first "Make".
  await makerIdle(makerTab);
  for (let round = 0; round < kRounds; round++) {
    const start = performance.now();
    const [download] = await Promise.all([makerTab.waitForEvent('download'), makerTab.click('#make-button')]);
    const path = await download.path();
    times.maker.push(performance.now() - start);
    zipSize = statSync(path).size;
    await download.delete();
    await makerIdle(makerTab);
    workerMemory = Math.max(workerMemory, await makerTab.evaluate(() => window.maker.workerMemory));
  }
  await maker.close();

  const makerFloorPath = join(folder, 'maker-floor.html');
  writeFileSync(makerFloorPath, makerFloorPage);
  const makerFloor = await browser.newContext({ acceptDownloads: true });
  const makerFloorTab = await makerFloor.newPage();
  await makerFloorTab.goto(pathToFileURL(makerFloorPath).href);
  await makerFloorTab.setInputFiles('#original-input', original);
  await makerFloorTab.setInputFiles('#modified-input', modified);
  await makerFloorTab.evaluate((size) => { window.zipSize = size; }, zipSize);
  for (let round = 0; round < kRounds; round++) {
    times.makerFloor.push(await clickToDownload(makerFloorTab, '#make-button'));
  }
  await makerFloor.close();
} finally {
  await browser.close();
}

const made = join(folder, 'made');
for (let round = 0; round < kRounds; round++) {
  const start = performance.now();
  const run = spawnSync(pakwright, ['make', '--program', formExe, '--original', original, '--modified', modified,
                                    '--out', join(made, 'fix.exe'), '--html', '--page', pagePath,
                                    '--date', '05/04/2021 7:08:09'], { encoding: 'utf8' });
  times.make.push(performance.now() - start);
  if (run.status !== 0) throw new Error(`pakwright make failed: ${run.stderr}`);
}

const copy = join(folder, 'applied.bin');
for (let round = 0; round < kRounds; round++) {
  copyFileSync(target, copy);
  const start = performance.now();
  const run = spawnSync(pakwright, ['apply', program, copy], { encoding: 'utf8' });
  times.apply.push(performance.now() - start);
  if (run.status !== 0) throw new Error(`pakwright apply failed: ${run.stderr}`);
}

const [pageMs, floorMs, applyMs] = [median(times.page), median(times.floor), median(times.apply)];
const added = pageMs - floorMs;
const mb = (bytes) => (bytes / 1e6).toFixed(1);
console.log(`patch:  fix.exe ${mb(statSync(program).size)} MB, game.bin ${mb(statSync(target).size)} MB`);
console.log(`        the page, "Patch!" to the downloaded file  ${pageMs.toFixed(0).padStart(5)} ms`);
console.log(`        a page that only hands the target back     ${floorMs.toFixed(0).padStart(5)} ms  (the floor)`);
console.log(`        pakwright apply                            ${applyMs.toFixed(0).padStart(5)} ms`);
console.log(`        the page beyond the floor: ${added.toFixed(0)} ms, ${(added / applyMs).toFixed(2)}x pakwright apply ` +
            `(goal at most ${kGoal}x)`);
const size = statSync(pagePath).size;
console.log(`page:   form.html without a payload ${size} bytes (${(size / 1024).toFixed(1)} KiB, goal at most 512 KiB)`);

const [makerMs, makerFloorMs, makeMs] = [median(times.maker), median(times.makerFloor), median(times.make)];
const makerAdded = makerMs - makerFloorMs;
const mib = (bytes) => (bytes / 1048576).toFixed(1);
const both = statSync(original).size + statSync(modified).size;
console.log(`maker:  original.bin ${mb(statSync(original).size)} MB, modified.bin ${mb(statSync(modified).size)} MB, ` +
            `fix.zip ${mb(zipSize)} MB`);
console.log(`        the maker, "Make" to the downloaded zip        ${makerMs.toFixed(0).padStart(5)} ms`);
console.log(`        a page that reads both and downloads that much ${makerFloorMs.toFixed(0).padStart(5)} ms  (the floor)`);
console.log(`        pakwright make --html                          ${makeMs.toFixed(0).padStart(5)} ms`);
console.log(`        the maker beyond the floor: ${makerAdded.toFixed(0)} ms, ${(makerAdded / makeMs).toFixed(2)}x ` +
            `pakwright make (goal at most ${kMakerGoal}x)`);
console.log(`        the worker's peak WebAssembly memory ${mib(workerMemory)} MiB, both files and 64 MiB ` +
            `${mib(both + kMemoryAbove)} MiB (${workerMemory <= both + kMemoryAbove ? 'within' : 'ABOVE'} the goal)`);
const makerSize = statSync(makerPagePath).size;
console.log(`        maker.html ${makerSize} bytes (${mib(makerSize)} MiB, goal at most 3 MiB)`);

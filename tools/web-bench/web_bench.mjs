// The page's benchmark: how long the page takes from "Patch!" to the
// downloaded file for the large patch (20,000 records on a 16 MB target),
// beside a page that only hands the target back as a download (the
// browser's own floor) and `pakwright apply` on the same pair. Goal: what
// the page adds beyond the floor at most 3 times pakwright apply.
//
//   node web_bench.mjs FOLDER PAKWRIGHT   (FOLDER holds fix.exe and game.bin)
//
// Each figure is the median of several rounds.
import { spawnSync } from 'node:child_process';
import { copyFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchChromium, pagePath, pageUrl } from '../../tests/web/browser.mjs';

const kRounds = 7;
const kGoal = 3;

const [folder, pakwright] = process.argv.slice(2);
if (folder === undefined || pakwright === undefined) {
  console.error('usage: node web_bench.mjs FOLDER PAKWRIGHT');
  process.exit(2);
}
const program = join(folder, 'fix.exe');
const target = join(folder, 'game.bin');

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

const idle = (page) => page.evaluate(() => window.form.idle());

const browser = await launchChromium();
const times = { page: [], floor: [], apply: [] };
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
} finally {
  await browser.close();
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

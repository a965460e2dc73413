// The maker's preview: the window as the end user will see it, drawn by
// form.html's window layer, following the inputs as they change; its
// picture is the made program's pixel for pixel, its music xmrender's
// sample for sample. And the fix.html of the zip patches the original
// into the modified file in the browser.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { crc32 } from 'node:zlib';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import {
  demoTunePath, firstDifference, formExePath, inEachBrowser, pakwright, pakwrightPath, pause, requireBuilt,
  scratchFolder, wavSamples, xmrenderPath,
} from './browser.mjs';
import { bmpPicture } from './fixtures.mjs';
import {
  carriedPicture, fillMaker, makeFolder, makerScreenshotPath, openMaker, previewPicture, requireMaker, unzipped,
} from './maker_support.mjs';

const kDate = '12/24/2026 18:30:00';
const kInfoText = 'The fix for the sunken bridge.\n\nPress "Select file", choose game.bin, then "Patch!".\n';

// A harbour at dusk: a picture larger than the window, which the make
// scales.
function dusk(x, y) {
  const sun = Math.hypot(x - 420, y - 150);
  if (sun < 50) return [255, 214, 120];
  if (y > 260) return (x + y) % 23 < 3 ? [250, 180, 90] : [20, 40 + (y - 260) / 4, 80 + (y - 260) / 3];
  return [Math.min(255, 140 + y / 3 + Math.max(0, 90 - sun / 3)), 60 + y / 4, 110 - y / 5];
}

const memo1 = (page) => page.value('#memo1');
const figures = (page) => page.text('#maker-figures');
const musicState = (page) => page.evaluate(() => window.maker.music.state);

// Polls the worklet's report until it satisfies done, for up to 15 s of
// the audio clock (a loaded machine may start the audio late).
async function reportWhen(page, done, what) {
  const deadline = Date.now() + 15000;
  for (;;) {
    const now = await page.evaluate(() => window.maker.music.report());
    if (done(now)) return now;
    if (Date.now() > deadline) throw new Error(`${what}: still ${JSON.stringify(now)}`);
    await pause(50);
  }
}

let folder;
before(() => {
  for (const [path, preset] of [[pakwrightPath, 'native'], [xmrenderPath, 'native'], [demoTunePath, 'native'],
    [formExePath, 'win32']]) requireBuilt(path, preset);
  requireMaker();
  folder = scratchFolder();
  const original = Buffer.alloc(300000);
  for (let i = 0; i < original.length; i++) original[i] = (i * 7 + (i >> 9)) & 255;
  const modified = Buffer.from(original);
  for (let at = 1000; at < modified.length; at += 4093) modified.write('mended', at);
  writeFileSync(join(folder, 'game.bin'), original);
  writeFileSync(join(folder, 'game-fixed.bin'), modified);
  writeFileSync(join(folder, 'dusk.bmp'), bmpPicture(640, 400, dusk));
  writeFileSync(join(folder, 'info.txt'), kInfoText);
  pakwright('diff', join(folder, 'game.bin'), join(folder, 'game-fixed.bin'), '-o', join(folder, 'bridge.ips'));
});
after(() => {
  rmSync(folder, { recursive: true, force: true });
});

inEachBrowser('the maker\'s preview', (browser) => {
  test('follows the inputs: caption, text, picture and figures', async () => {
    const page = await openMaker(browser);
    // Before anything is given: the program as it stands, without a patch.
    assert.equal(await page.text('#caption'), 'fix');
    assert.match(await memo1(page), /^ The following executable patch was created by\n/);
    assert.match(await figures(page), /^fix\.exe: [\d,]+ bytes, no patch yet$/);
    assert.equal(await page.text('#maker-status'), 'The preview shows the program without a patch: no ' +
                 'patch: give the .ips patch, or the original and the modified file to make it of.');

    await fillMaker(page, { original: join(folder, 'game.bin'), modified: join(folder, 'game-fixed.bin'),
                            date: kDate, name: 'bridge' });
    assert.equal(await page.text('#caption'), 'bridge');
    const memo = await memo1(page);
    assert.match(memo, / Date of creation: 12\/24\/2026 18:30:00 {3}\n/);
    assert.match(memo, / Name of patch: bridge\.exe$/);
    // The figures once the diff has run: the records pakwright's diff makes.
    const listed = pakwright('inspect', join(folder, 'bridge.ips'));
    const count = listed.split('\n').filter((line) => /^\s*\d+\s/.test(line)).length;
    const size = memo.match(/ The size of the patch: (\d+) bites/)[1];
    // And what the program checks the file it patches against.
    const identity = (name) => {
      const bytes = readFileSync(join(folder, name));
      return `${bytes.length} bytes, CRC-32 ${crc32(bytes).toString(16).toUpperCase().padStart(8, '0')}`;
    };
    assert.equal(await figures(page), `bridge.exe: ${Number(size).toLocaleString('en')} bytes, ` +
                                      `${count.toLocaleString('en')} records\n` +
                                      `made for: ${identity('game.bin')}; makes: ${identity('game-fixed.bin')}`);

    const plain = await previewPicture(page);
    await fillMaker(page, { picture: join(folder, 'dusk.bmp') });
    const covered = await previewPicture(page);
    assert.ok(!covered.equals(plain), 'the picture did not change');
    await fillMaker(page, { fit: true });
    const fitted = await previewPicture(page);
    assert.ok(!fitted.equals(covered), 'the fit did not change');
    // Shown whole on black: the bars above and below.
    assert.deepEqual([...fitted.subarray(0, 4)], [0, 0, 0, 255]);

    await fillMaker(page, { text: join(folder, 'info.txt') });
    assert.equal(await memo1(page), kInfoText);
    // Taken away again: the program describes the patch once more.
    await page.click('#text-input-clear');
    await fillMaker(page, {});
    assert.match(await memo1(page), /^ The following executable patch was created by\n/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The picture the preview shows is the one the made program carries,
  // read from its bitmap resource as Windows reads it.
  for (const fit of [false, true]) {
    test(`the preview's picture is the made fix.exe's, pixel for pixel (${fit ? 'fit' : 'cover'})`, async () => {
      const page = await openMaker(browser);
      await fillMaker(page, { ips: join(folder, 'bridge.ips'), picture: join(folder, 'dusk.bmp'), fit, date: kDate });
      const shown = await previewPicture(page);
      const { zip } = await makeFolder(page);
      const files = unzipped(zip, join(folder, `${browser.kind}-${fit ? 'fit' : 'cover'}`));
      assert.ok(shown.equals(carriedPicture(files['fix/fix.exe'])), 'the preview shows another picture');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the music plays and stops, and is xmrender\'s sample for sample', async () => {
    const seconds = 3;
    const wav = join(folder, `${browser.kind}-tune.wav`);
    const render = spawnSync(xmrenderPath, [demoTunePath, '-o', wav, '--seconds', String(seconds)]);
    assert.equal(render.status, 0);
    const page = await openMaker(browser);
    assert.equal(await musicState(page), 'none');
    await fillMaker(page, { music: demoTunePath });
    // As on the end user's page, the first click starts it.
    assert.equal(await musicState(page), 'waiting');
    await page.click('#memo1');
    await reportWhen(page, (report) => report.audibleFrames > 0, 'the preview plays no music');
    assert.equal(await page.text('#music-button'), 'Stop music');
    // What the preview plays, as the worklet plays it (the page's tests
    // show the worklet plays exactly renderSong's samples).
    const samples = Buffer.from(await page.evaluate((seconds) => {
      const rendered = window.maker.renderSong(window.maker.music.module, seconds);
      let binary = '';
      const bytes = new Uint8Array(rendered.buffer);
      for (let i = 0; i < bytes.length; i++) binary += String.fromCharCode(bytes[i]);
      return btoa(binary);
    }, seconds), 'base64');
    assert.equal(firstDifference(samples, wavSamples(readFileSync(wav))), null);
    await page.click('#music-button');
    assert.equal(await musicState(page), 'stopped');
    // Taken away: nothing to play.
    await page.click('#music-input-clear');
    await fillMaker(page, {});
    assert.equal(await musicState(page), 'none');
    assert.equal(await page.enabled('#music-button'), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // A whole session as a patch maker works: every input, the preview with
  // its music, "Make" and the zip. Nothing but the page itself is asked
  // for. Its screenshot (Chromium's) is the README's.
  test('makes a folder whose fix.html patches the original, and asks nothing of the network', async () => {
    const page = await openMaker(browser);
    await fillMaker(page, { original: join(folder, 'game.bin'), modified: join(folder, 'game-fixed.bin'),
                            picture: join(folder, 'dusk.bmp'), music: demoTunePath, text: join(folder, 'info.txt'),
                            date: kDate });
    await page.click('#music-button');
    await reportWhen(page, (report) => report.audibleFrames > 0, 'the preview plays no music');
    const { zip } = await makeFolder(page);
    if (browser.kind === 'chromium') await page.screenshot({ path: makerScreenshotPath, fullPage: true });
    const session = join(folder, `${browser.kind}-session`);
    const files = unzipped(zip, session);
    assert.deepEqual(Object.keys(files).sort(), ['fix/fix.exe', 'fix/fix.html', 'fix/fix.txt', 'fix/fix.xm']);
    assert.deepEqual(await page.requestsBeyondPage(), []);
    assert.deepEqual(page.errors, []);
    await page.close();

    // The end user's side: fix.html opened from disk, the original chosen,
    // "Patch!": the modified file arrives.
    const html = join(session, 'fix.html');
    writeFileSync(html, files['fix/fix.html']);
    const user = await browser.open({ url: pathToFileURL(html).href });
    await user.idle();
    assert.equal(await user.text('#caption'), 'fix');
    await user.setFiles('#target-input', join(folder, 'game.bin'));
    assert.deepEqual(await user.takeNotes(), []);
    const patched = await user.expectDownload(() => user.click('#patch-button'));
    assert.deepEqual(await user.takeNotes(), ['Operation completed!']);
    assert.equal(patched.name, 'game.bin');
    assert.ok(patched.bytes.equals(readFileSync(join(folder, 'game-fixed.bin'))));
    assert.deepEqual(await user.requestsBeyondPage(), []);
    assert.deepEqual(user.errors, []);
    await user.close();
  });
});

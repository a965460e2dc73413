// The maker's preview: the window as the end user will see it, drawn by
// form.html's window layer, following the inputs as they change; its
// picture is the made program's pixel for pixel, its music xmrender's
// sample for sample. And the fix.html of the zip patches the original
// into the modified file in the browser.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  demoTunePath, downloadedBytes, firstDifference, formExePath, idle, launchBrowser, openPage, pakwright,
  pakwrightPath, requireBuilt, scratchFolder, wavSamples, xmrenderPath,
} from './browser.mjs';
import { bmpPicture } from './fixtures.mjs';
import {
  carriedPicture, fillMaker, make, makerPageUrl, makerScreenshotPath, openMaker, previewPicture, requireMaker,
  unzipped,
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

const memo1 = (page) => page.inputValue('#memo1');
const figures = (page) => page.textContent('#maker-figures');

describe('the maker\'s preview', () => {
  let browser;
  let folder;
  before(async () => {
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
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test('follows the inputs: caption, text, picture and figures', async () => {
    const { page, context, errors } = await openMaker(browser);
    // Before anything is given: the program as it stands, without a patch.
    assert.equal(await page.textContent('#caption'), 'fix');
    assert.match(await memo1(page), /^ The following executable patch was created by\n/);
    assert.match(await figures(page), /^fix\.exe: [\d,]+ bytes, no patch yet$/);
    assert.equal(await page.textContent('#maker-status'), 'The preview shows the program without a patch: no ' +
                 'patch: give the .ips patch, or the original and the modified file to make it of.');

    await fillMaker(page, { original: join(folder, 'game.bin'), modified: join(folder, 'game-fixed.bin'),
                            date: kDate, name: 'bridge' });
    assert.equal(await page.textContent('#caption'), 'bridge');
    const memo = await memo1(page);
    assert.match(memo, / Date of creation: 12\/24\/2026 18:30:00 {3}\n/);
    assert.match(memo, / Name of patch: bridge\.exe$/);
    // The figures once the diff has run: the records pakwright's diff makes.
    const listed = pakwright('inspect', join(folder, 'bridge.ips'));
    const count = listed.split('\n').filter((line) => /^\s*\d+\s/.test(line)).length;
    const size = memo.match(/ The size of the patch: (\d+) bites/)[1];
    assert.equal(await figures(page), `bridge.exe: ${Number(size).toLocaleString('en')} bytes, ` +
                                      `${count.toLocaleString('en')} records`);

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
    assert.equal(await memo1(page), kInfoText.replace(/\n/g, '\r\n').replace(/\r\n/g, '\n'));
    // Taken away again: the program describes the patch once more.
    await page.click('#text-input-clear');
    await fillMaker(page, {});
    assert.match(await memo1(page), /^ The following executable patch was created by\n/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // The picture the preview shows is the one the made program carries,
  // read from its bitmap resource as Windows reads it.
  for (const fit of [false, true]) {
    test(`the preview's picture is the made fix.exe's, pixel for pixel (${fit ? 'fit' : 'cover'})`, async () => {
      const { page, context, errors } = await openMaker(browser);
      await fillMaker(page, { ips: join(folder, 'bridge.ips'), picture: join(folder, 'dusk.bmp'), fit, date: kDate });
      const shown = await previewPicture(page);
      const { download } = await make(page);
      const files = await unzipped(download, join(folder, fit ? 'fit' : 'cover'));
      assert.ok(shown.equals(carriedPicture(files['fix/fix.exe'])), 'the preview shows another picture');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('the music plays and stops, and is xmrender\'s sample for sample', async () => {
    const seconds = 3;
    const wav = join(folder, 'tune.wav');
    const render = spawnSync(xmrenderPath, [demoTunePath, '-o', wav, '--seconds', String(seconds)]);
    assert.equal(render.status, 0);
    const { page, context, errors } = await openMaker(browser);
    assert.equal(await page.evaluate(() => window.maker.music.state), 'none');
    await fillMaker(page, { music: demoTunePath });
    // The preview waits for the button: a maker at work wants no sudden sound.
    assert.equal(await page.evaluate(() => window.maker.music.state), 'waiting');
    await page.click('#music-button');
    await page.waitForFunction(async () => (await window.maker.music.report()).audibleFrames > 0);
    assert.equal(await page.textContent('#music-button'), 'Stop music');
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
    assert.equal(await page.evaluate(() => window.maker.music.state), 'stopped');
    // Taken away: nothing to play.
    await page.click('#music-input-clear');
    await fillMaker(page, {});
    assert.equal(await page.evaluate(() => window.maker.music.state), 'none');
    assert.equal(await page.isDisabled('#music-button'), true);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // A whole session as a patch maker works: every input, the preview with
  // its music, "Make" and the zip. Nothing but the page itself is asked
  // for. Its screenshot is the README's.
  test('makes a folder whose fix.html patches the original, and asks nothing of the network', async () => {
    const { page, context, requests, errors } = await openMaker(browser);
    await fillMaker(page, { original: join(folder, 'game.bin'), modified: join(folder, 'game-fixed.bin'),
                            picture: join(folder, 'dusk.bmp'), music: demoTunePath, text: join(folder, 'info.txt'),
                            date: kDate });
    await page.click('#music-button');
    await page.waitForFunction(async () => (await window.maker.music.report()).audibleFrames > 0);
    const { download, status } = await make(page);
    assert.ok(download !== null, status);
    await page.screenshot({ path: makerScreenshotPath, fullPage: true });
    const files = await unzipped(download, join(folder, 'session'));
    assert.deepEqual(Object.keys(files).sort(), ['fix/fix.exe', 'fix/fix.html', 'fix/fix.txt', 'fix/fix.xm']);
    assert.deepEqual(requests, [makerPageUrl]);
    assert.deepEqual(errors, []);
    await context.close();

    // The end user's side: fix.html opened from disk, the original chosen,
    // "Patch!": the modified file arrives.
    const html = join(folder, 'session', 'fix.html');
    writeFileSync(html, files['fix/fix.html']);
    const url = pathToFileURL(html).href;
    const user = await openPage(browser, { url });
    await idle(user.page);
    assert.equal(await user.page.textContent('#caption'), 'fix');
    await user.page.setInputFiles('#target-input', join(folder, 'game.bin'));
    await idle(user.page);
    const [patched] = await Promise.all([user.page.waitForEvent('download'), user.page.click('#patch-button')]);
    await idle(user.page);
    assert.equal(await user.page.textContent('#note-text'), 'Operation completed!');
    assert.ok((await downloadedBytes(patched)).equals(readFileSync(join(folder, 'game-fixed.bin'))));
    assert.deepEqual(user.requests, [url]);
    assert.deepEqual(user.errors, []);
    await user.context.close();
  });
});

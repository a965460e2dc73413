// The page itself: one file that opens from disk, asks nothing of the
// network, and shows the program's window with its controls, texts and
// colours.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import {
  demoTunePath, idle, launchBrowser, openPage, pageFacts, pagePath, pageUrl, requireBuilt,
} from './browser.mjs';

const kSizeGoal = 512 * 1024;

// A stand-in for a patch program: the page shows its name and size, and
// finds neither a date nor a picture in it.
const program = (name, size = 4321) => ({
  name, mimeType: 'application/octet-stream', buffer: Buffer.alloc(size, 0x4d),
});
const text = (name, bytes) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });

const memo1 = (page) => page.inputValue('#memo1');
const caption = (page) => page.textContent('#caption');

describe('the page', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  test('without a payload it stays within 512 KiB', (t) => {
    const size = statSync(pagePath).size;
    t.diagnostic(`form.html: ${size} bytes (${(size / 1024).toFixed(1)} KiB)`);
    assert.ok(size <= kSizeGoal, `${size} bytes`);
  });

  // A whole session: the texts, the about note, the music started and
  // stopped. Nothing but the page file itself is ever asked for; the
  // worklet's script and the program's code come from inside it.
  test('opens from disk and makes no request beyond the page itself', async () => {
    requireBuilt(demoTunePath, 'native');
    const { page, context, requests, errors } = await openPage(browser);
    await page.setInputFiles('#patch-input', program('fix.exe'));
    await page.setInputFiles('#side-input', [
      { name: 'fix.xm', mimeType: 'audio/x-xm', buffer: readFileSync(demoTunePath) },
      text('fix.txt', 'Read me.\r\n'),
    ]);
    await page.click('#about-button');
    await page.click('#note-ok');
    await page.waitForFunction(() => window.form.music.state === 'playing');
    await page.waitForFunction(async () => (await window.form.music.report()).audibleFrames > 0);
    await page.click('#music-button');
    assert.deepEqual(requests, [pageUrl]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Every control of the program's table of Form1's controls (page_facts)
  // at its place on MainPanel, which has the size of Form1's client area.
  test("Form1's controls at the program's places, with its texts", async () => {
    const { form1, controls } = pageFacts();
    const { page, context } = await openPage(browser);
    const ids = controls.map((control) => control.page.id);
    const places = await page.evaluate((ids) => {
      const panel = document.querySelector('.main-panel').getBoundingClientRect();
      const place = (id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return [box.left - panel.left, box.top - panel.top, box.width, box.height];
      };
      return Object.fromEntries(ids.map((id) => [id, place(id)]));
    }, ids);
    assert.deepEqual(places, Object.fromEntries(controls.map(({ page: { id }, place }) =>
      [id, [place.left, place.top, place.width, place.height]])));
    const panelSize = await page.evaluate(() => {
      const box = document.querySelector('.main-panel').getBoundingClientRect();
      return [box.width, box.height];
    });
    assert.deepEqual(panelSize, [form1.clientWidth, form1.clientHeight]);

    assert.equal(await page.textContent('#select-file-button'), 'Select file');
    assert.equal(await page.textContent('#patch-button'), 'Patch!');
    assert.equal(await page.textContent('#about-button'), 'About...');
    assert.equal(await page.textContent('#status'), '     Status: waiting...');
    assert.equal(await page.isEnabled('#patch-button'), true);
    // Memo1 and the panel in the button face, the status in window text.
    const colours = await page.evaluate(() => ({
      memo1: getComputedStyle(document.getElementById('memo1')).backgroundColor,
      panel: getComputedStyle(document.querySelector('.main-panel')).backgroundColor,
      status: getComputedStyle(document.getElementById('status')).color,
    }));
    assert.deepEqual(colours, {
      memo1: 'rgb(240, 240, 240)', panel: 'rgb(240, 240, 240)', status: 'rgb(0, 0, 0)',
    });
    await context.close();
  });

  test('"Select file" opens the file dialog of #target-input', async () => {
    const { page, context } = await openPage(browser);
    await page.setInputFiles('#patch-input', program('fix.exe'));
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.click('#select-file-button'),
    ]);
    assert.equal(await chooser.element().getAttribute('id'), 'target-input');
    assert.equal(chooser.isMultiple(), false);
    await context.close();
  });

  // The page's own guidance: there is no program yet whose handlers could
  // run.
  test('before a program is chosen, "Select file" and "Patch!" ask for one', async () => {
    const { page, context } = await openPage(browser);
    let choosers = 0;
    page.on('filechooser', () => choosers++);
    for (const button of ['#select-file-button', '#patch-button']) {
      await page.click(button);
      assert.equal(await page.textContent('#note-text'), 'Choose the patch program or the .ips patch first.');
      await page.click('#note-ok');
    }
    assert.equal(choosers, 0);
    await context.close();
  });

  // As the program's start-up: the text file beside the program up to its
  // first zero byte, in 8-bit ANSI; without one, the generated text.
  test('the information text: the .txt given, else the generated one', async () => {
    const { page, context } = await openPage(browser);
    assert.equal(await caption(page), 'form');
    assert.match(await memo1(page), /Select file/);

    // ".exe" whatever the program's real extension.
    await page.setInputFiles('#patch-input', program('Demo patch.bin', 608264));
    await idle(page);
    assert.equal(await caption(page), 'Demo patch');
    assert.equal(await page.title(), 'Demo patch');
    const generated = (await memo1(page)).split('\n');
    assert.deepEqual(generated.slice(0, 3), [
      ' The following executable patch was created by',
      " Marrowind's Pakwright program!",
      ' Parameters:',
    ]);
    assert.equal(generated[3], ' Date of creation: ');
    assert.deepEqual(generated.slice(4), [
      ' The size of the patch: 608264 bites',
      ' Name of patch: Demo patch.exe',
    ]);

    await page.setInputFiles('#side-input',
      text('Demo patch.txt', Buffer.concat([Buffer.from('Caf\xe9 \r\nsecond line', 'latin1'),
                                            Buffer.from([0]), Buffer.from('hidden')])));
    await idle(page);
    assert.equal(await memo1(page), 'Caf\u00e9 \nsecond line');
    await context.close();
  });

  // As in a browser too old for WebAssembly's exceptions or SIMD.
  test('a browser that cannot run the program\'s code says so', async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => {
      WebAssembly.compile = () => Promise.reject(new Error('no WebAssembly here'));
    });
    const page = await context.newPage();
    await page.goto(pageUrl);
    await page.waitForSelector('#note[open]');
    assert.equal(await page.textContent('#note-text'),
                 'This browser cannot run the patch program: no WebAssembly here');
    await context.close();
  });

  test('"About..." shows the about text in a note titled with the caption', async () => {
    const { page, context } = await openPage(browser);
    await page.setInputFiles('#patch-input', program('fix.exe'));
    await page.click('#about-button');
    await idle(page);
    assert.equal(await page.isVisible('#note'), true);
    assert.equal(await page.textContent('#note-caption'), 'fix');
    assert.match(await page.textContent('#note-text'),
                 /^The following executable patch was created by\nMarrowind Pakwright program version/);
    await page.click('#note-ok');
    assert.equal(await page.isVisible('#note'), false);
    await context.close();
  });
});

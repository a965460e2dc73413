// The page itself: one file that opens from disk, asks nothing of the
// network, and shows the program's window with its controls, texts and
// colours.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { test } from 'node:test';

import { demoTunePath, inEachBrowser, pageFacts, pagePath, requireBuilt } from './browser.mjs';
import { standInProgram } from './fixtures.mjs';

const kSizeGoal = 512 * 1024;

const text = (name, bytes) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });

test('without a payload the page stays within 512 KiB', (t) => {
  requireBuilt(pagePath, 'web');
  const size = statSync(pagePath).size;
  t.diagnostic(`form.html: ${size} bytes (${(size / 1024).toFixed(1)} KiB)`);
  assert.ok(size <= kSizeGoal, `${size} bytes`);
});

inEachBrowser('the page', (browser) => {
  // A whole session: the texts, the about note, the music started and
  // stopped. Nothing but the page file itself is ever asked for; the
  // worklet's script and the program's code come from inside it.
  test('opens from disk and makes no request beyond the page itself', async () => {
    requireBuilt(demoTunePath, 'native');
    const page = await browser.open();
    await page.setFiles('#patch-input', standInProgram('fix.exe'));
    await page.setFiles('#side-input', [
      { name: 'fix.xm', mimeType: 'audio/x-xm', buffer: readFileSync(demoTunePath) },
      text('fix.txt', 'Read me.\r\n'),
    ]);
    await page.click('#about-button');
    await page.click('#note-ok');
    await page.waitFor(() => window.form.music.state === 'playing');
    await page.waitFor(async () => (await window.form.music.report()).audibleFrames > 0);
    await page.click('#music-button');
    assert.deepEqual(await page.requestsBeyondPage(), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Every control of the program's table of Form1's controls (page_facts)
  // at its place on MainPanel, which has the size of Form1's client area.
  test("Form1's controls at the program's places, with its texts", async () => {
    const { form1, controls } = pageFacts();
    const page = await browser.open();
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

    assert.equal(await page.text('#select-file-button'), 'Select file');
    assert.equal(await page.text('#patch-button'), 'Patch!');
    assert.equal(await page.text('#about-button'), 'About...');
    assert.equal(await page.text('#status'), '     Status: waiting...');
    assert.equal(await page.enabled('#patch-button'), true);
    // Memo1 and the panel in the button face, the status in window text.
    const colours = await page.evaluate(() => ({
      memo1: getComputedStyle(document.getElementById('memo1')).backgroundColor,
      panel: getComputedStyle(document.querySelector('.main-panel')).backgroundColor,
      status: getComputedStyle(document.getElementById('status')).color,
    }));
    assert.deepEqual(colours, {
      memo1: 'rgb(240, 240, 240)', panel: 'rgb(240, 240, 240)', status: 'rgb(0, 0, 0)',
    });
    await page.close();
  });

  test('"Select file" opens the file dialog of #target-input', async () => {
    const page = await browser.open();
    await page.setFiles('#patch-input', standInProgram('fix.exe'));
    await page.idle();
    const chooser = await page.expectFileChooser(() => page.click('#select-file-button'));
    assert.equal(chooser.id, 'target-input');
    assert.equal(chooser.multiple, false);
    await chooser.cancel();
    await page.close();
  });

  // The page's own guidance: there is no program yet whose handlers could
  // run.
  test('before a program is chosen, "Select file" and "Patch!" ask for one', async () => {
    const page = await browser.open();
    await page.evaluate(() => {
      window.dialogsOpened = 0;
      document.getElementById('target-input').addEventListener('click', () => window.dialogsOpened++);
    });
    for (const button of ['#select-file-button', '#patch-button']) {
      await page.click(button);
      assert.equal(await page.text('#note-text'), 'Choose the patch program or the .ips patch first.');
      await page.click('#note-ok');
    }
    assert.equal(await page.evaluate(() => window.dialogsOpened), 0);
    await page.close();
  });

  // As the program's start-up: the text file beside the program up to its
  // first zero byte, in 8-bit ANSI; without one, the generated text.
  test('the information text: the .txt given, else the generated one', async () => {
    const page = await browser.open();
    assert.equal(await page.text('#caption'), 'form');
    assert.match(await page.value('#memo1'), /Select file/);

    // ".exe" whatever the program's real extension.
    await page.setFiles('#patch-input', standInProgram('Demo patch.bin', 608264));
    await page.idle();
    assert.equal(await page.text('#caption'), 'Demo patch');
    assert.equal(await page.title(), 'Demo patch');
    const generated = (await page.value('#memo1')).split('\n');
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

    await page.setFiles('#side-input',
      text('Demo patch.txt', Buffer.concat([Buffer.from('Caf\xe9 \r\nsecond line', 'latin1'),
                                            Buffer.from([0]), Buffer.from('hidden')])));
    await page.idle();
    assert.equal(await page.value('#memo1'), 'Caf\u00e9 \nsecond line');
    await page.close();
  });

  // As in a browser too old for WebAssembly's exceptions or SIMD.
  test('a browser that cannot run the program\'s code says so', async () => {
    const page = await browser.open({
      ready: false,
      beforePage: () => {
        WebAssembly.compile = () => Promise.reject(new Error('no WebAssembly here'));
      },
    });
    await page.waitFor(() => document.getElementById('note').open);
    assert.equal(await page.text('#note-text'), 'This browser cannot run the patch program: no WebAssembly here');
    await page.close();
  });

  test('"About..." shows the about text in a note titled with the caption', async () => {
    const page = await browser.open();
    await page.setFiles('#patch-input', standInProgram('fix.exe'));
    await page.click('#about-button');
    await page.idle();
    assert.equal(await page.visible('#note'), true);
    assert.equal(await page.text('#note-caption'), 'fix');
    assert.match(await page.text('#note-text'),
                 /^The following executable patch was created by\nMarrowind Pakwright program version/);
    await page.click('#note-ok');
    assert.equal(await page.visible('#note'), false);
    await page.close();
  });
});

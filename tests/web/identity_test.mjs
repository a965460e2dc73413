// A patch program that knows the file it was made for, in the page: the
// program's own handlers tell the right file, one already patched and any
// other apart, with the program's texts; the question is the page's note
// with Yes and No. Figures are zlib's CRC-32 of the files.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { crc32 } from 'node:zlib';

import {
  downloadedBytes, formExePath, idle, launchBrowser, openPage, pakwright, pakwrightPath, requireBuilt,
  scratchFolder, xmrenderPath,
} from './browser.mjs';

const figures = (bytes) => `${bytes.length} bytes, CRC-32 ${crc32(bytes).toString(16).toUpperCase().padStart(8, '0')}`;

const statusOf = (page) => page.evaluate(() => {
  const status = document.getElementById('status');
  return { text: status.textContent, colour: getComputedStyle(status).color };
});

// The note on screen once the program has handled everything: its text,
// its buttons and which has the focus; null when none is open.
const noteOf = async (page) => {
  await idle(page);
  return page.evaluate(() => {
    const note = document.getElementById('note');
    if (!note.open) return null;
    return {
      text: document.getElementById('note-text').textContent,
      buttons: [...note.querySelectorAll('button')].filter((button) => !button.hidden).map((b) => b.textContent),
      focused: document.activeElement?.id,
    };
  });
};

describe('the file the patch was made for', () => {
  let browser;
  let folder;
  let original;  // a real file: the native build's xmrender
  let modified;
  let program;
  before(async () => {
    for (const [path, preset] of [[pakwrightPath, 'native'], [xmrenderPath, 'native'], [formExePath, 'win32']]) {
      requireBuilt(path, preset);
    }
    folder = scratchFolder();
    original = readFileSync(xmrenderPath);
    // Changed in the middle, and grown at the end.
    modified = Buffer.concat([original, Buffer.from('grown by the patch')]);
    modified.write('patched by form', 0x1000);
    writeFileSync(join(folder, 'xmrender'), original);
    writeFileSync(join(folder, 'xmrender-fixed'), modified);
    program = join(folder, 'fix.exe');
    pakwright('make', '--program', formExePath, '--original', join(folder, 'xmrender'), '--modified',
              join(folder, 'xmrender-fixed'), '--out', program, '--date', '05/04/2021 7:08:09');
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  // A page with the program, and a target chosen under name with bytes.
  async function select(name, bytes) {
    const opened = await openPage(browser);
    const { page } = opened;
    opened.downloads = [];
    page.on('download', (download) => opened.downloads.push(download));
    await page.setInputFiles('#patch-input', program);
    await page.setInputFiles('#target-input', { name, mimeType: 'application/octet-stream', buffer: bytes });
    return opened;
  }

  test('the right file goes on as ever', async () => {
    const { page, context, errors } = await select('xmrender', original);
    assert.equal(await noteOf(page), null);
    assert.deepEqual(await statusOf(page), { text: '     Status: file selected!', colour: 'rgb(0, 0, 255)' });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#patch-button')]);
    assert.equal((await noteOf(page)).text, 'Operation completed!');
    assert.ok((await downloadedBytes(download)).equals(modified), 'the download is not the modified file');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a file already patched is told so, and nothing is to be done', async () => {
    const { page, context, errors, downloads } = await select('xmrender', modified);
    assert.deepEqual(await noteOf(page), { text: 'This file is already patched.', buttons: ['OK'], focused: 'note-ok' });
    await page.click('#note-ok');
    assert.deepEqual(await statusOf(page), { text: '     Status: already patched!', colour: 'rgb(0, 128, 0)' });
    assert.equal(await page.isEnabled('#patch-button'), false);
    await page.waitForTimeout(200);
    assert.deepEqual(downloads, []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a page made by pakwright html checks as the program does', async () => {
    const html = join(folder, 'fix.html');
    pakwright('html', program, '-o', html);
    const { page, context, errors } = await openPage(browser, { url: pathToFileURL(html).href });
    await page.setInputFiles('#target-input', { name: 'xmrender', mimeType: 'application/octet-stream', buffer: modified });
    assert.equal((await noteOf(page)).text, 'This file is already patched.');
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Another file of the same size (one byte changed where the patch writes
  // nothing) and of another: the question, No the default; No, Escape and
  // Yes answer it.
  const sameSize = () => {
    const file = Buffer.from(original);
    file[0x2000] ^= 0xFF;
    return file;
  };
  const otherSize = () => original.subarray(0, original.length - 1);
  for (const [what, make] of [['of the same size', sameSize], ['of another size', otherSize]]) {
    for (const answer of ['No', 'Escape', 'Yes']) {
      test(`another file ${what}, answered ${answer}`, async () => {
        const target = make();
        const { page, context, errors, downloads } = await select('other.bin', target);
        assert.deepEqual(await noteOf(page), {
          text: 'This file is not the one this patch was made for.\n\n' +
            `Expected: ${figures(original)}\nThis file: ${figures(target)}\n\nPatch it anyway?`,
          buttons: ['Yes', 'No'],
          focused: 'note-no',
        });
        if (answer === 'Escape') await page.keyboard.press('Escape');
        else await page.click(answer === 'Yes' ? '#note-ok' : '#note-no');
        assert.equal(await noteOf(page), null, 'no note follows the answer');
        if (answer !== 'Yes') {
          assert.deepEqual(await statusOf(page), { text: '     Status: waiting...', colour: 'rgb(0, 0, 0)' });
          await page.click('#patch-button');
          assert.equal((await noteOf(page)).text, 'Please open the file...');
          await page.click('#note-ok');
          await page.waitForTimeout(200);
          assert.deepEqual(downloads, []);
        } else {
          assert.deepEqual(await statusOf(page), { text: '     Status: file selected!', colour: 'rgb(0, 0, 255)' });
          const [download] = await Promise.all([page.waitForEvent('download'), page.click('#patch-button')]);
          assert.equal((await noteOf(page)).text, 'Operation completed!');
          await page.click('#note-ok');
          const copy = join(folder, `forced-${what.replace(/ /g, '-')}`);
          writeFileSync(copy, target);
          pakwright('apply', program, copy, '--force');
          assert.ok((await downloadedBytes(download)).equals(readFileSync(copy)), 'not what pakwright apply writes');
        }
        // After an answer, the note is a note again.
        await page.click('#about-button');
        assert.deepEqual((await noteOf(page)).buttons, ['OK']);
        assert.deepEqual(errors, []);
        await context.close();
      });
    }
  }
});

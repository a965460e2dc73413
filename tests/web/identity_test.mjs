// A patch program that knows the file it was made for, in the page: the
// program's own handlers tell the right file, one already patched and any
// other apart, with the program's texts; the question is the page's note
// with Yes and No. Figures are zlib's CRC-32 of the files.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import { crc32 } from 'node:zlib';

import {
  formExePath, inEachBrowser, pakwright, pakwrightPath, pause, requireBuilt, scratchFolder, xmrenderPath,
} from './browser.mjs';

const figures = (bytes) => `${bytes.length} bytes, CRC-32 ${crc32(bytes).toString(16).toUpperCase().padStart(8, '0')}`;

// The note on screen once the program has handled everything: its text,
// its buttons and which has the focus; null when none is open.
async function noteOf(page) {
  await page.idle();
  return page.evaluate(() => {
    const note = document.getElementById('note');
    if (!note.open) return null;
    return {
      text: document.getElementById('note-text').textContent,
      buttons: [...note.querySelectorAll('button')].filter((button) => !button.hidden).map((b) => b.textContent),
      focused: document.activeElement?.id,
    };
  });
}

let folder;
let original;  // a real file: the native build's xmrender
let modified;
let program;
before(() => {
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
});
after(() => {
  rmSync(folder, { recursive: true, force: true });
});

// Another file of the same size (one byte changed where the patch writes
// nothing), and one of another size.
const sameSize = () => {
  const file = Buffer.from(original);
  file[0x2000] ^= 0xFF;
  return file;
};
const otherSize = () => original.subarray(0, original.length - 1);

inEachBrowser('the file the patch was made for', (browser) => {
  // A page with the program, and a target chosen under name with bytes.
  async function select(name, bytes) {
    const page = await browser.open();
    await page.setFiles('#patch-input', program);
    await page.idle();
    await page.setFiles('#target-input', { name, buffer: bytes });
    return page;
  }

  test('the right file goes on as ever', async () => {
    const page = await select('xmrender', original);
    assert.equal(await noteOf(page), null);
    assert.deepEqual(await page.status(), { text: '     Status: file selected!', colour: 'rgb(0, 0, 255)' });
    const download = await page.expectDownload(() => page.click('#patch-button'));
    assert.deepEqual(await page.takeNotes(), ['Operation completed!']);
    assert.ok(download.bytes.equals(modified), 'the download is not the modified file');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a file already patched is told so, and nothing is to be done', async () => {
    const page = await select('xmrender', modified);
    assert.deepEqual(await noteOf(page), { text: 'This file is already patched.', buttons: ['OK'], focused: 'note-ok' });
    await page.click('#note-ok');
    assert.deepEqual(await page.status(), { text: '     Status: already patched!', colour: 'rgb(0, 128, 0)' });
    assert.equal(await page.enabled('#patch-button'), false);
    await pause(200);
    assert.deepEqual(page.downloadNames(), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a page made by pakwright html checks as the program does', async () => {
    const html = join(folder, 'fix.html');
    pakwright('html', program, '-o', html);
    const page = await browser.open({ url: pathToFileURL(html).href });
    await page.idle();
    await page.setFiles('#target-input', { name: 'xmrender', buffer: modified });
    assert.equal((await noteOf(page)).text, 'This file is already patched.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The question, No the default; No, Escape and Yes answer it.
  for (const [what, make] of [['of the same size', sameSize], ['of another size', otherSize]]) {
    for (const answer of ['No', 'Escape', 'Yes']) {
      test(`another file ${what}, answered ${answer}`, async () => {
        const target = make();
        const page = await select('other.bin', target);
        assert.deepEqual(await noteOf(page), {
          text: 'This file is not the one this patch was made for.\n\n' +
            `Expected: ${figures(original)}\nThis file: ${figures(target)}\n\nPatch it anyway?`,
          buttons: ['Yes', 'No'],
          focused: 'note-no',
        });
        if (answer === 'Escape') await page.press('Escape');
        else await page.click(answer === 'Yes' ? '#note-ok' : '#note-no');
        assert.equal(await noteOf(page), null, 'no note follows the answer');
        if (answer !== 'Yes') {
          assert.deepEqual(await page.status(), { text: '     Status: waiting...', colour: 'rgb(0, 0, 0)' });
          await page.click('#patch-button');
          assert.deepEqual(await page.takeNotes(), ['Please open the file...']);
          await pause(200);
          assert.deepEqual(page.downloadNames(), []);
        } else {
          assert.deepEqual(await page.status(), { text: '     Status: file selected!', colour: 'rgb(0, 0, 255)' });
          const download = await page.expectDownload(() => page.click('#patch-button'));
          assert.deepEqual(await page.takeNotes(), ['Operation completed!']);
          const copy = join(folder, `forced-${what.replace(/ /g, '-')}-${page.kind}`);
          writeFileSync(copy, target);
          pakwright('apply', program, copy, '--force');
          assert.ok(download.bytes.equals(readFileSync(copy)), 'not what pakwright apply writes');
        }
        // After an answer, the note is a note again.
        await page.click('#about-button');
        assert.deepEqual((await noteOf(page)).buttons, ['OK']);
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }
  }
});

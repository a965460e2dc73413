// Patching in the page: a patch program made by pakwright, run by the
// program's own handlers in the page's worker, hands back exactly the file
// `pakwright apply` writes, as a download under the target's name; the
// program's messages for a missing or broken payload, and no download then.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  demoTunePath, downloadedBytes, formExePath, idle, launchBrowser, openPage, pakwright, pakwrightPath,
  pageEventNumber, requireBuilt, scratchFolder, screenshotPath, xmrenderPath,
} from './browser.mjs';
import { bmpPicture, ipsPatch } from './fixtures.mjs';

const kDate = '05/04/2021 7:08:09';
const kInfoText = ' This patch mends xmrender, our music renderer.\r\n\r\n' +
  ' Press "Select file" and choose xmrender, then\r\n' +
  ' press "Patch!": the patched copy arrives among\r\n' +
  ' your downloads.';

// A picture for the patch program: a night sky over a sea, with a moon.
function nightSky(x, y) {
  const [moonX, moonY] = [230, 70];
  const moon = Math.hypot(x - moonX, y - moonY);
  if (moon < 26) return [245, 238, 205];
  if (y > 150) {
    const shine = Math.abs(x - moonX) < 30 - (y - 150) / 4 && (y >> 2) % 2 === 0;
    return shine ? [150, 160, 190] : [10, 30 + (y - 150) / 3, 70 + (y - 150) / 2];
  }
  const glow = Math.max(0, 60 - moon) * 1.5;
  const star = Math.abs(Math.sin(x * 12.9898 + y * 78.233) * 43758.5453) % 1 < 0.004;
  return star ? [255, 255, 255] : [12 + glow / 3, 20 + y / 4 + glow / 2, 60 + y / 2 + glow];
}

// Where the page shows something: the window and what is above it.
function shownArea(page) {
  return page.evaluate(() => {
    const margin = 12;
    const window = document.getElementById('form1').getBoundingClientRect();
    const above = document.getElementById('sources').getBoundingClientRect();
    const top = Math.min(window.top, above.top) - margin;
    return { x: window.left - margin, y: top, width: window.width + 2 * margin,
             height: window.bottom - top + margin };
  });
}

// What `pakwright apply` makes of a copy of the target.
function applied(folder, patch, target) {
  const copy = join(folder, `applied-${basename(target)}`);
  copyFileSync(target, copy);
  pakwright('apply', patch, copy);
  return readFileSync(copy);
}

const statusOf = (page) => page.evaluate(() => {
  const status = document.getElementById('status');
  return { text: status.textContent, colour: getComputedStyle(status).color };
});

// The notes shown, in order, each closed as it comes, until the program
// has handled everything asked of it.
async function takeNotes(page) {
  const notes = [];
  for (;;) {
    await idle(page);
    if (!(await page.isVisible('#note'))) return notes;
    notes.push(await page.textContent('#note-text'));
    await page.click('#note-ok');
  }
}

// "Select file" with the target, then "Patch!": the download, the notes
// and the status on the way.
async function selectAndPatch(page, target, { beforePatch } = {}) {
  await page.setInputFiles('#target-input', target);
  const selectNotes = await takeNotes(page);
  const selected = await statusOf(page);
  await beforePatch?.();
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#patch-button')]);
  return { download, selectNotes, selected, patchNotes: await takeNotes(page), done: await statusOf(page) };
}

describe('patching', () => {
  let browser;
  let folder;
  let target;  // a real file: the native build's xmrender
  let program;
  before(async () => {
    for (const [path, preset] of [[pakwrightPath, 'native'], [xmrenderPath, 'native'],
      [demoTunePath, 'native'], [formExePath, 'win32']]) requireBuilt(path, preset);
    folder = scratchFolder();
    target = join(folder, 'xmrender');
    copyFileSync(xmrenderPath, target);
    const size = statSync(target).size;
    // Data, a run, a later record over both, an empty run, and a record
    // past the end, which makes the file grow.
    writeFileSync(join(folder, 'fix.ips'), ipsPatch([
      { offset: 0x10, data: Buffer.from('patched by form') },
      { offset: 0x400, run: 300, value: 0x90 },
      { offset: 0x405, data: [1, 2, 3, 4] },
      { offset: 0x800, run: 0, value: 0x55 },
      { offset: size + 100, data: Buffer.from('grown') },
    ]));
    program = join(folder, 'fix.exe');
    pakwright('make', '--program', formExePath, '--ips', join(folder, 'fix.ips'), '--out', program,
              '--date', kDate);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test('the download is what pakwright apply writes, under the target\'s name', async () => {
    const want = applied(folder, program, target);
    const { page, context, requests, errors, } = await openPage(browser);
    await page.setInputFiles('#patch-input', program);
    await idle(page);
    assert.equal(await page.textContent('#caption'), 'fix');
    let recordsShown = null;
    const run = await selectAndPatch(page, target, {
      beforePatch: async () => { recordsShown = await page.getAttribute('#status', 'title'); },
    });
    assert.deepEqual(run.selectNotes, []);
    assert.deepEqual(run.selected, { text: '     Status: file selected!', colour: 'rgb(0, 0, 255)' });
    // The run of length 0 counts as a record too.
    assert.equal(recordsShown, '5 records to write');
    assert.deepEqual(run.patchNotes, ['Operation completed!']);
    assert.deepEqual(run.done, { text: '     Status: done!', colour: 'rgb(0, 128, 0)' });
    assert.equal(await page.isEnabled('#patch-button'), false);
    assert.equal(run.download.suggestedFilename(), 'xmrender');
    assert.ok((await downloadedBytes(run.download)).equals(want), 'the download differs from pakwright apply');
    // The page offers it again, and the user's file is as it was.
    assert.equal(await page.textContent('#download-link'), 'xmrender');
    assert.ok(readFileSync(target).equals(readFileSync(xmrenderPath)));
    assert.deepEqual(requests, [pageUrlOf(page)]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a plain .ips patch works as a patch program of its own', async () => {
    const patch = join(folder, 'fix.ips');
    const want = applied(folder, patch, target);
    const { page, context, errors } = await openPage(browser);
    await page.setInputFiles('#patch-input', patch);
    await idle(page);
    assert.equal(await page.textContent('#caption'), 'fix');
    const run = await selectAndPatch(page, target);
    assert.deepEqual(run.patchNotes, ['Operation completed!']);
    assert.ok((await downloadedBytes(run.download)).equals(want));
    assert.deepEqual(errors, []);
    await context.close();
  });

  // Its screenshot, mid-session, is the README's.
  test('a page made by pakwright html carries the program, its picture, text and music', async () => {
    const art = join(folder, 'night.bmp');
    writeFileSync(art, bmpPicture(318, 224, nightSky));
    pakwright('make', '--program', formExePath, '--ips', join(folder, 'fix.ips'), '--out',
              join(folder, 'carried.exe'), '--date', kDate, '--picture', art);
    writeFileSync(join(folder, 'carried.txt'), kInfoText);
    copyFileSync(demoTunePath, join(folder, 'carried.xm'));
    const html = join(folder, 'carried.html');
    pakwright('html', join(folder, 'carried.exe'), '-o', html);
    const want = applied(folder, join(folder, 'carried.exe'), target);

    const url = pathToFileURL(html).href;
    const { page, context, requests, errors } = await openPage(browser, { url });
    await idle(page);
    // The end user chooses only the file to patch.
    assert.equal(await page.$('#patch-input'), null);
    assert.equal(await page.$('#side-input'), null);
    assert.equal(await page.textContent('#caption'), 'carried');
    assert.equal(await page.inputValue('#memo1'), kInfoText.replace(/\r\n/g, '\n'));
    assert.equal(await page.evaluate(() => window.form.music.state), 'waiting');
    // The music started by a click, as the end user's first click does.
    const run = await selectAndPatch(page, target, {
      beforePatch: async () => {
        await page.click('#memo1');
        await page.waitForFunction(async () => (await window.form.music.report()).audibleFrames > 0);
        await page.screenshot({ path: screenshotPath, clip: await shownArea(page) });
      },
    });
    assert.equal(await page.evaluate(() => window.form.music.state), 'playing');
    assert.deepEqual(run.patchNotes, ['Operation completed!']);
    assert.equal(run.download.suggestedFilename(), 'xmrender');
    assert.ok((await downloadedBytes(run.download)).equals(want));
    assert.deepEqual(requests, [url]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // As the program: a file without a payload, or one cut short, fails in
  // "Select file" with the last-chance report of "End of file"; the
  // program then starts afresh, and "Patch!" has nothing to patch.
  for (const [what, make] of [
    ['without a payload', () => formExePath],
    ['whose payload is cut short', () => {
      const cut = join(folder, 'cut.exe');
      writeFileSync(cut, readFileSync(program).subarray(0, statSync(program).size - 4));
      return cut;
    }],
  ]) {
    test(`a program ${what}: the program's messages, and no download`, async () => {
      const path = make();
      const { page, context, errors } = await openPage(browser);
      const downloads = [];
      page.on('download', (download) => downloads.push(download));
      await page.setInputFiles('#patch-input', path);
      await page.setInputFiles('#target-input', target);
      await idle(page);
      assert.equal(await page.evaluate(() => document.getElementById('note').classList.contains('error')), true);
      const report = `Exception FileError in module ${basename(path)} at 00000000.\nEnd of file.`;
      assert.deepEqual(await takeNotes(page), [report]);
      assert.deepEqual(await statusOf(page), { text: '     Status: waiting...', colour: 'rgb(0, 0, 0)' });
      // Started afresh, the program fails alike: nothing of the failed run
      // is left in the way.
      await page.setInputFiles('#target-input', target);
      assert.deepEqual(await takeNotes(page), [report]);
      await page.click('#patch-button');
      assert.deepEqual(await takeNotes(page), ['Please open the file...']);
      await page.waitForTimeout(200);
      assert.deepEqual(downloads, []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('a cancelled dialog is "Please open the file!", and loses the selection', async () => {
    const { page, context, errors } = await openPage(browser);
    await page.setInputFiles('#patch-input', program);
    await page.setInputFiles('#target-input', target);
    assert.deepEqual(await takeNotes(page), []);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#select-file-button')]);
    // An unchanged choice is the browser's cancel.
    await chooser.setFiles([]);
    await page.waitForFunction(() => document.getElementById('note').open);
    assert.deepEqual(await takeNotes(page), ['Please open the file!']);
    await page.click('#patch-button');
    assert.deepEqual(await takeNotes(page), ['Please open the file...']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // The worker made slow to take up "Select file", so that the work takes
  // longer than a moment.
  test('work that takes longer than a moment shows its progress under the buttons', async () => {
    const { page, context, errors } = await openPage(browser, {
      beforePage: (selectFile) => {
        const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function (message, transfer) {
          const send = () => post.call(this, message, transfer);
          if (message?.type === 'event' && message.event === selectFile) setTimeout(send, 1000); else send();
        };
      },
      beforePageArg: pageEventNumber('SelectFileButtonClick'),
    });
    await page.setInputFiles('#patch-input', program);
    await idle(page);
    await page.evaluate(() => {
      window.progressSeen = [];
      new MutationObserver(() => window.progressSeen.push({
        progress: !document.getElementById('progress').hidden,
        note: !document.getElementById('original-note').hidden,
        busy: document.getElementById('form1').getAttribute('aria-busy'),
      })).observe(document.getElementById('progress'), { attributes: true, attributeFilter: ['hidden'] });
    });
    await page.setInputFiles('#target-input', target);
    await idle(page);
    assert.deepEqual(await page.evaluate(() => window.progressSeen), [
      { progress: true, note: false, busy: 'true' },
      { progress: false, note: true, busy: null },
    ]);
    assert.equal((await statusOf(page)).text, '     Status: file selected!');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the picture and the creation date come from the program\'s resources', async () => {
    const art = join(folder, 'art.bmp');
    writeFileSync(art, bmpPicture(318, 224, (x, y) => [x % 256, y, (x * y) % 256]));
    const pictured = join(folder, 'pictured.exe');
    pakwright('make', '--program', formExePath, '--ips', join(folder, 'fix.ips'), '--out', pictured,
              '--date', kDate, '--picture', art);
    const { page, context } = await openPage(browser);
    await page.setInputFiles('#patch-input', pictured);
    await idle(page);
    const memo = (await page.inputValue('#memo1')).split('\n');
    assert.equal(memo[3], ` Date of creation: ${kDate}   `);
    assert.equal(memo[4], ` The size of the patch: ${statSync(pictured).size} bites`);
    const wrong = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const { data } = canvas.getContext('2d').getImageData(0, 0, 318, 224);
      for (let y = 0; y < 224; y++) {
        for (let x = 0; x < 318; x++) {
          const at = 4 * (y * 318 + x);
          const want = [x % 256, y, (x * y) % 256, 255];
          if (want.some((value, i) => data[at + i] !== value)) return `${x},${y}: ${data.slice(at, at + 4)}`;
        }
      }
      return null;
    });
    assert.equal(wrong, null);
    await context.close();
  });
});

function pageUrlOf(page) {
  return page.url();
}

// Patching in the page: a patch program made by pakwright, run by the
// program's own handlers in the page's worker, hands back exactly the file
// `pakwright apply` writes, as a download under the target's name. A file
// that cannot run is refused as soon as it is chosen, as is the program
// itself as its own target; no download then.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import {
  demoTunePath, formExePath, inEachBrowser, pakwright, pakwrightPath, pageEventNumber, pause, requireBuilt,
  scratchFolder, screenshotDir, xmrenderPath,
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

// Where the page shows something: the window and what is above and below
// it.
function shownArea(page) {
  return page.evaluate(() => {
    const margin = 12;
    const window = document.getElementById('form1').getBoundingClientRect();
    const above = document.getElementById('sources').getBoundingClientRect();
    const below = document.getElementById('download').getBoundingClientRect();
    const top = Math.min(window.top, above.top) - margin;
    return { x: window.left - margin, y: top, width: window.width + 2 * margin,
             height: below.bottom - top + margin };
  });
}

// What `pakwright apply` makes of a copy of the target.
function applied(folder, patch, target) {
  const copy = join(folder, `applied-${basename(target)}`);
  copyFileSync(target, copy);
  pakwright('apply', patch, copy);
  return readFileSync(copy);
}

// What `pakwright inspect` says is wrong with a file, without its own name
// and the file's in front.
function inspectRefusal(path) {
  const run = spawnSync(pakwrightPath, ['inspect', path], { encoding: 'utf8' });
  assert.equal(run.status, 1, `pakwright inspect ${path} does not refuse it`);
  return run.stderr.trim().split('\n').at(-1).replace(/^pakwright: /, '').replace(`${path}: `, '');
}

// "Select file" with the target, then "Patch!": the download, the notes
// and the status on the way.
async function selectAndPatch(page, target, { beforePatch } = {}) {
  await page.setFiles('#target-input', target);
  const selectNotes = await page.takeNotes();
  const selected = await page.status();
  await beforePatch?.();
  const download = await page.expectDownload(() => page.click('#patch-button'));
  return { download, selectNotes, selected, patchNotes: await page.takeNotes(), done: await page.status() };
}

let folder;
let target;  // a real file: the native build's xmrender
let program;
before(() => {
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
});
after(() => {
  rmSync(folder, { recursive: true, force: true });
});

// Files that cannot run as patch programs, each made in the folder; the
// page names the file and says what pakwright inspect says.
const kCannotRun = [
  ['without a payload', 'plain.exe', () => readFileSync(formExePath)],
  ['whose payload is cut short in a record', 'cut.exe', () => readFileSync(program).subarray(0, -4)],
  ['whose payload lacks its "EOF"', 'open.exe', () => readFileSync(program).subarray(0, -3)],
  ['that is a zip file', 'fix.zip', () => Buffer.concat([Buffer.from('PK\x03\x04'), Buffer.alloc(3000, 7)])],
  ['that is empty', 'empty.exe', () => Buffer.alloc(0)],
  ['that is a plain .ips cut short', 'cut.ips', () => ipsPatch([{ offset: 0x10, data: [1, 2, 3, 4] }]).subarray(0, 10)],
];

inEachBrowser('patching', (browser) => {
  test('the download is what pakwright apply writes, under the target\'s name', async () => {
    const want = applied(folder, program, target);
    const page = await browser.open();
    await page.setFiles('#patch-input', program);
    await page.idle();
    assert.equal(await page.text('#caption'), 'fix');
    let recordsShown = null;
    const run = await selectAndPatch(page, target, {
      beforePatch: async () => { recordsShown = await page.attribute('#status', 'title'); },
    });
    assert.deepEqual(run.selectNotes, []);
    assert.deepEqual(run.selected, { text: '     Status: file selected!', colour: 'rgb(0, 0, 255)' });
    // The run of length 0 counts as a record too.
    assert.equal(recordsShown, '5 records to write');
    assert.deepEqual(run.patchNotes, ['Operation completed!']);
    assert.deepEqual(run.done, { text: '     Status: done!', colour: 'rgb(0, 128, 0)' });
    assert.equal(await page.enabled('#patch-button'), false);
    assert.equal(run.download.name, 'xmrender');
    assert.ok(run.download.bytes.equals(want), 'the download differs from pakwright apply');
    // The page offers it again, and the user's file is as it was.
    assert.equal(await page.text('#download-link'), 'xmrender');
    assert.ok(readFileSync(target).equals(readFileSync(xmrenderPath)));
    assert.deepEqual(await page.requestsBeyondPage(), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a plain .ips patch works as a patch program of its own', async () => {
    const patch = join(folder, 'fix.ips');
    const want = applied(folder, patch, target);
    const page = await browser.open();
    await page.setFiles('#patch-input', patch);
    await page.idle();
    assert.equal(await page.text('#caption'), 'fix');
    const run = await selectAndPatch(page, target);
    assert.deepEqual(run.patchNotes, ['Operation completed!']);
    assert.ok(run.download.bytes.equals(want));
    assert.deepEqual(page.errors, []);
    await page.close();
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
    const page = await browser.open({ url });
    await page.idle();
    // The end user chooses only the file to patch.
    assert.equal(await page.exists('#patch-input'), false);
    assert.equal(await page.exists('#side-input'), false);
    assert.equal(await page.text('#caption'), 'carried');
    assert.equal(await page.value('#memo1'), kInfoText.replace(/\r\n/g, '\n'));
    assert.equal(await page.evaluate(() => window.form.music.state), 'waiting');
    // The music started by a click, as the end user's first click does.
    const run = await selectAndPatch(page, target, {
      beforePatch: async () => {
        await page.click('#memo1');
        await page.waitFor(async () => (await window.form.music.report()).audibleFrames > 0);
      },
    });
    await page.screenshot({ path: join(screenshotDir, browser.kind === 'chromium' ? 'screenshot.png'
                                                                              : `screenshot-${browser.kind}.png`),
                            clip: await shownArea(page) });
    assert.equal(await page.evaluate(() => window.form.music.state), 'playing');
    assert.deepEqual(run.patchNotes, ['Operation completed!']);
    assert.equal(run.download.name, 'xmrender');
    assert.ok(run.download.bytes.equals(want));
    assert.deepEqual(await page.requestsBeyondPage(), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The program would fail only once a target is chosen ("End of file");
  // the page walks the payload with the program's own scan and walk as
  // soon as it is chosen, and says why it cannot run, as pakwright
  // inspect does. The program's start-up text is never shown for it, and
  // the page stays without a program.
  for (const [what, name, make] of kCannotRun) {
    test(`a file ${what} is refused at once, naming why`, async () => {
      const path = join(folder, name);
      writeFileSync(path, make());
      const why = `The page cannot run ${name}: ${inspectRefusal(path)}.`;
      const page = await browser.open();
      await page.setFiles('#patch-input', path);
      assert.deepEqual(await page.takeNotes(), [why]);
      assert.equal(await page.text('#caption'), 'form');
      const memo = await page.value('#memo1');
      assert.ok(memo.startsWith(` ${why}\n`), memo);
      assert.doesNotMatch(memo, /The size of the patch|Name of patch/);
      assert.deepEqual(await page.status(), { text: '     Status: waiting...', colour: 'rgb(0, 0, 0)' });
      await page.click('#select-file-button');
      assert.deepEqual(await page.takeNotes(), ['Choose the patch program or the .ips patch first.']);
      assert.deepEqual(page.downloadNames(), []);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a good program after a refused one runs as it should', async () => {
    const page = await browser.open();
    await page.setFiles('#patch-input', { name: 'fix.zip', buffer: Buffer.from('PK\x03\x04') });
    assert.equal((await page.takeNotes()).length, 1);
    await page.setFiles('#patch-input', program);
    await page.idle();
    assert.equal(await page.text('#caption'), 'fix');
    const run = await selectAndPatch(page, target);
    assert.deepEqual(run.patchNotes, ['Operation completed!']);
    assert.ok(run.download.bytes.equals(applied(folder, program, target)));
    await page.close();
  });

  // pakwright apply refuses it too: "a patch cannot be applied to itself".
  for (const [what, chosen] of [['patch program', () => program], ['.ips patch', () => join(folder, 'fix.ips')]]) {
    test(`the ${what} itself as the target is refused, and nothing changes`, async () => {
      const page = await browser.open();
      await page.setFiles('#patch-input', chosen());
      await page.idle();
      // A copy under another name is the same file all the same.
      const copy = join(folder, `copy of ${basename(chosen())}`);
      copyFileSync(chosen(), copy);
      await page.setFiles('#target-input', copy);
      assert.deepEqual(await page.takeNotes(), [
        `${basename(copy)} is the patch program itself, byte for byte: a patch cannot be applied to itself. ` +
        'Choose the file it patches.',
      ]);
      assert.deepEqual(await page.status(), { text: '     Status: waiting...', colour: 'rgb(0, 0, 0)' });
      await page.click('#patch-button');
      assert.deepEqual(await page.takeNotes(), ['Please open the file...']);
      await pause(200);
      assert.deepEqual(page.downloadNames(), []);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a cancelled dialog is "Please open the file!", and loses the selection', async () => {
    const page = await browser.open();
    await page.setFiles('#patch-input', program);
    await page.setFiles('#target-input', target);
    assert.deepEqual(await page.takeNotes(), []);
    const chooser = await page.expectFileChooser(() => page.click('#select-file-button'));
    await chooser.cancel();
    await page.waitFor(() => document.getElementById('note').open);
    assert.deepEqual(await page.takeNotes(), ['Please open the file!']);
    await page.click('#patch-button');
    assert.deepEqual(await page.takeNotes(), ['Please open the file...']);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The worker made slow to take up "Select file", so that the work takes
  // longer than a moment.
  test('work that takes longer than a moment shows its progress under the buttons', async () => {
    const page = await browser.open({
      beforePage: (selectFile) => {
        const post = Worker.prototype.postMessage;
        Worker.prototype.postMessage = function (message, transfer) {
          const send = () => post.call(this, message, transfer);
          if (message?.type === 'event' && message.event === selectFile) setTimeout(send, 1000); else send();
        };
      },
      beforePageArg: pageEventNumber('SelectFileButtonClick'),
    });
    await page.setFiles('#patch-input', program);
    await page.idle();
    await page.evaluate(() => {
      window.progressSeen = [];
      new MutationObserver(() => window.progressSeen.push({
        progress: !document.getElementById('progress').hidden,
        note: !document.getElementById('original-note').hidden,
        busy: document.getElementById('form1').getAttribute('aria-busy'),
      })).observe(document.getElementById('progress'), { attributes: true, attributeFilter: ['hidden'] });
    });
    await page.setFiles('#target-input', target);
    await page.idle();
    assert.deepEqual(await page.evaluate(() => window.progressSeen), [
      { progress: true, note: false, busy: 'true' },
      { progress: false, note: true, busy: null },
    ]);
    assert.equal((await page.status()).text, '     Status: file selected!');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the picture and the creation date come from the program\'s resources', async () => {
    const art = join(folder, 'art.bmp');
    writeFileSync(art, bmpPicture(318, 224, (x, y) => [x % 256, y, (x * y) % 256]));
    const pictured = join(folder, 'pictured.exe');
    pakwright('make', '--program', formExePath, '--ips', join(folder, 'fix.ips'), '--out', pictured,
              '--date', kDate, '--picture', art);
    const page = await browser.open();
    await page.setFiles('#patch-input', pictured);
    await page.idle();
    const memo = (await page.value('#memo1')).split('\n');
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
    await page.close();
  });
});

// The maker's page makes what pakwright makes: for the same inputs and
// date, every file of its zip equals byte for byte what `pakwright make
// --html` writes, its warnings are pakwright's, and each refusal shows
// pakwright's text and offers no download.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { demoTunePath, formExePath, inEachBrowser, pagePath, pakwrightPath, requireBuilt, scratchFolder }
  from './browser.mjs';
import { bmpPicture, ipsPatch } from './fixtures.mjs';
import {
  fillMaker, makeFolder, makeRefused, makerIdle, openMaker, pakwrightMake, requireMaker, unzipped,
} from './maker_support.mjs';

const kDate = '05/04/2021 7:08:09';

// A file as a game's data might be, and the same with edits: bytes
// changed here and there, a run, and growth at the end.
function gameData(size, seed) {
  const bytes = Buffer.alloc(size);
  let state = seed;
  for (let i = 0; i < size; i++) {
    state = (state * 1103515245 + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

function edited(original) {
  const modified = Buffer.concat([original, Buffer.from('and a little more at the end')]);
  for (let at = 100; at < original.length; at += 997) modified[at] ^= 0x5a;
  modified.fill(0xff, 5000, 5400);
  return modified;
}

function cleared(original) {
  const modified = Buffer.from(original);
  for (let start = 3000; start + 4000 < modified.length; start += 40000) {
    modified.fill(0, start, start + 4000);
    for (let at = start + 50; at < start + 4000; at += 397) modified[at] = original[at] | 1;
  }
  return modified;
}

// The inputs, written once into the folder the page and pakwright take
// them from.
function writeInputs(folder) {
  const original = gameData(200000, 7);
  writeFileSync(join(folder, 'game.bin'), original);
  writeFileSync(join(folder, 'game-fixed.bin'), edited(original));
  writeFileSync(join(folder, 'short.bin'), original.subarray(0, 150000));
  // Stretches cleared to zero with a few bytes left standing: a run under
  // small records, unless the records may not overlap.
  writeFileSync(join(folder, 'cleared.bin'), cleared(original));
  writeFileSync(join(folder, 'fix.ips'), ipsPatch([
    { offset: 0x10, data: Buffer.from('patched by the maker') },
    { offset: 0x400, run: 300, value: 0x90 },
  ]));
  writeFileSync(join(folder, 'broken.ips'), ipsPatch([{ offset: 0x10, data: Buffer.from('cut') }]).subarray(0, 12));
  // Larger than the window, in both directions, so that both fits scale.
  writeFileSync(join(folder, 'wide.bmp'), bmpPicture(500, 200, (x, y) => [x % 256, y, (x * y) % 256]));
  writeFileSync(join(folder, 'tall.bmp'), bmpPicture(120, 300, (x, y) => [255 - y % 256, x * 2, 90]));
  writeFileSync(join(folder, 'not-a-picture.png'), Buffer.from('this is no picture at all'));
  copyFileSync(demoTunePath, join(folder, 'tune.xm'));
  writeFileSync(join(folder, 'not-music.xm'), Buffer.from('Extended Module: and nothing else'));
  // Written as on Linux: LF line ends, UTF-8 with a character
  // Windows-1252 has and one it lacks.
  writeFileSync(join(folder, 'info.txt'), 'Caf\u00e9 fix\nPress "Select file".\nSnow \u2603 here.\n');
}

// Each case: the inputs as pakwright make's options name them.
const kSameBytes = [
  ['original and modified', { original: 'game.bin', modified: 'game-fixed.bin' }],
  ['original and modified, with picture (cover), music and text',
    { original: 'game.bin', modified: 'game-fixed.bin', picture: 'wide.bmp', music: 'tune.xm', text: 'info.txt' }],
  ['a ready .ips, with picture (fit) and text, named otherwise',
    { ips: 'fix.ips', picture: 'tall.bmp', fit: true, text: 'info.txt', name: 'mend' }],
  ['a ready .ips with music', { ips: 'fix.ips', music: 'tune.xm' }],
  ['a ready .ips with the original it is for', { ips: 'fix.ips', original: 'game.bin' }],
  ['a shorter modified file with --keep-tail', { original: 'game.bin', modified: 'short.bin', keepTail: true }],
  ['records that never overlap, with --layout disjoint', { original: 'game.bin', modified: 'cleared.bin', disjoint: true }],
  ['records laid over others', { original: 'game.bin', modified: 'cleared.bin' }],
];

// Each refusal of make, with the input that brings it. A date of another
// form is a mistake of the command line there, which names the option
// before the text and exits with 2.
const kRefusals = [
  ['a modified file shorter than the original', { original: 'game.bin', modified: 'short.bin' }],
  ['a broken .ips', { ips: 'broken.ips' }],
  ['a file that is no picture', { ips: 'fix.ips', picture: 'not-a-picture.png' }],
  ['music the player would not play', { ips: 'fix.ips', music: 'not-music.xm' }],
  ['a date of another form', { ips: 'fix.ips', date: '2021-05-04 07:08:09' }, { exit: 2, option: '--date: ' }],
];

// pakwright's own lines on standard error, without its name in front:
// "pakwright: warning: X" gives "warning: X".
function pakwrightLines(stderr) {
  return stderr.split('\n').filter((line) => line !== '').map((line) => line.replace(/^pakwright: /, ''));
}

let folder;
before(() => {
  for (const [path, preset] of [[pakwrightPath, 'native'], [demoTunePath, 'native'], [formExePath, 'win32'],
    [pagePath, 'web']]) requireBuilt(path, preset);
  requireMaker();
  folder = scratchFolder();
  writeInputs(folder);
});
after(() => {
  rmSync(folder, { recursive: true, force: true });
});

inEachBrowser('the maker makes what pakwright make --html writes', (browser) => {
  const inFolder = (inputs) => Object.fromEntries(Object.entries(inputs).map(([option, value]) =>
    [option, typeof value === 'string' && option !== 'name' && option !== 'date' ? join(folder, value) : value]));

  for (const [what, given] of kSameBytes) {
    test(`the same bytes: ${what}`, async () => {
      const inputs = { date: kDate, ...given };
      const caseFolder = join(folder, `${browser.kind}-${what.replace(/\W+/g, '-')}`);
      mkdirSync(caseFolder);
      for (const option of ['original', 'modified', 'ips', 'picture', 'music', 'text']) {
        if (inputs[option] !== undefined) copyFileSync(join(folder, inputs[option]), join(caseFolder, inputs[option]));
      }
      const want = pakwrightMake(caseFolder, inputs, { program: formExePath, page: pagePath });
      assert.equal(want.status, 0, want.stderr);

      const page = await openMaker(browser);
      await fillMaker(page, inFolder(inputs));
      const { zip, status } = await makeFolder(page);
      const name = inputs.name ?? 'fix';
      assert.equal(zip.name, `${name}.zip`, status);
      const files = unzipped(zip, caseFolder);
      // The folder to ship, under the program's name.
      assert.deepEqual(Object.keys(files).sort(), Object.keys(want.files).map((file) => `${name}/${file}`).sort());
      for (const [file, bytes] of Object.entries(want.files)) {
        assert.ok(files[`${name}/${file}`].equals(bytes), `${file} differs from pakwright's`);
      }
      // pakwright's warnings and summary, naming the outputs by their names.
      const lines = status.split('\n');
      for (const line of pakwrightLines(want.stderr)) assert.ok(lines.includes(line), `${line} in ${status}`);
      for (const line of want.stdout.trim().split('\n')) {
        assert.ok(lines.includes(line.replace(/^out\//, '')), `${line} in ${status}`);
      }
      // A link for the zip and for each file alone.
      const links = await page.evaluate(() => [...document.querySelectorAll('#maker-downloads a')]
        .map((link) => link.download));
      assert.deepEqual(links.sort(), [`${name}.zip`, ...Object.keys(want.files)].sort());
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  for (const [what, given, { exit = 1, option = '' } = {}] of kRefusals) {
    test(`a refusal shows pakwright's text and offers no download: ${what}`, async () => {
      const inputs = { date: kDate, ...given };
      const want = pakwrightMake(folder, inputs, { program: formExePath, page: pagePath });
      assert.equal(want.status, exit, want.stderr);
      const [said] = pakwrightLines(want.stderr).filter((line) => !line.startsWith('warning: '));
      assert.ok(said.startsWith(option), said);
      const refusal = said.slice(option.length).replace(/; nothing written$/, '');
      const page = await openMaker(browser);
      // A make that went well first: its links go with the refusal.
      await fillMaker(page, inFolder({ ips: 'fix.ips', date: kDate }));
      await makeFolder(page);
      await page.click('#ips-input-clear');
      await fillMaker(page, inFolder(inputs));
      // The preview says it as soon as the input is there.
      assert.ok((await page.text('#maker-status')).split('\n').includes(refusal), `preview: "${refusal}"`);
      const { downloads, status } = await makeRefused(page);
      assert.equal(downloads, 0);
      assert.ok(status.split('\n').includes(`${refusal}; nothing made`), `"${refusal}" in "${status}"`);
      assert.equal(await page.visible('#maker-downloads'), false);
      assert.equal(await page.evaluate(() => document.querySelectorAll('#maker-downloads a').length), 0);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // What only the page asks for: a patch, and a name Windows takes.
  for (const [what, given, refusal] of [
    ['no patch', {}, 'no patch: give the .ips patch, or the original and the modified file to make it of'],
    ['an original without the modified file', { original: 'game.bin' },
      'the patch is made of the original and the modified file: give the modified file too'],
    ['an .ips beside the modified file', { ips: 'fix.ips', original: 'game.bin', modified: 'game-fixed.bin' },
      'with a ready .ips, give the original alone (the file it is for), or give the original and the modified ' +
      'file without the .ips'],
    ['a name with a colon', { ips: 'fix.ips', name: 'fix:2' },
      'the program\'s name "fix:2" cannot be a file name on Windows: it holds ":"; none of \\ / : * ? " < > | may stand in it'],
    ['an empty name', { ips: 'fix.ips', name: '' }, 'the program needs a name (fix makes fix.exe)'],
    ['a device\'s name', { ips: 'fix.ips', name: 'Com1.exe' },
      'the program\'s name "Com1" cannot be a file name on Windows: COM1 names a device there'],
  ]) {
    test(`the page refuses ${what}, and offers no download`, async () => {
      const page = await openMaker(browser);
      await fillMaker(page, inFolder({ date: kDate, ...given }));
      const { downloads, status } = await makeRefused(page);
      assert.equal(downloads, 0);
      assert.equal(status, `${refusal}; nothing made`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // Every step of the make shows as it begins, the zip's last; the
  // progress goes again once the make is over.
  test('"Make" shows its progress step by step', async () => {
    const page = await openMaker(browser);
    await fillMaker(page, inFolder({ original: 'game.bin', modified: 'game-fixed.bin', picture: 'wide.bmp',
                                     music: 'tune.xm', text: 'info.txt', date: kDate }));
    await page.evaluate(() => {
      window.stepsShown = [];
      new MutationObserver(() => {
        const text = document.getElementById('maker-step').textContent;
        if (text !== '' && window.stepsShown.at(-1) !== text) window.stepsShown.push(text);
      }).observe(document.getElementById('maker-step'), { childList: true, characterData: true, subtree: true });
    });
    await makeFolder(page);
    assert.deepEqual(await page.evaluate(() => window.stepsShown), [
      'Making the patch: comparing the original with the modified file…', 'Converting the picture…',
      'Loading the music in the program\'s own player…', 'Converting the information text…',
      'Stamping the program: its patch, picture and date…', 'Putting the program into its page…',
      'Zipping the folder…']);
    assert.equal(await page.visible('#maker-progress'), false);
    assert.equal(await page.text('#maker-step'), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // A file dropped on the page goes where its kind says.
  test('dropped files go to their fields', async () => {
    const page = await openMaker(browser);
    // As the browser drops files on the element selector names.
    const drop = (files, selector = 'body') => page.evaluate(([files, selector]) => {
      const transfer = new DataTransfer();
      for (const { name, bytes } of files) transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.querySelector(selector).dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                                                                           cancelable: true }));
    }, [files, selector]);
    await drop([{ name: 'fix.ips', bytes: [...ipsPatch([{ offset: 1, data: [2] }])] },
      { name: 'song.xm', bytes: [1] }, { name: 'read me.txt', bytes: [65] }, { name: 'old.bin', bytes: [1] },
      { name: 'new.bin', bytes: [2] }]);
    await drop([{ name: 'anything.dat', bytes: [3] }], '[data-input="picture-input"]');
    await makerIdle(page);
    const chosen = await page.evaluate(() => Object.fromEntries(
      ['ips', 'music', 'text', 'original', 'modified', 'picture'].map((field) =>
        [field, document.getElementById(`${field}-input`).files[0]?.name ?? null])));
    assert.deepEqual(chosen, { ips: 'fix.ips', music: 'song.xm', text: 'read me.txt', original: 'old.bin',
                               modified: 'new.bin', picture: 'anything.dat' });
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

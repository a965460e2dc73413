// The page for someone who does not see it: real roles and names, the
// note a dialog described by its text that keeps the keyboard inside it,
// the status told as it changes; and axe-core over the page in each state
// a user passes through, failing on every violation of serious or critical
// impact. axe is put into the page by the test only, never into the page.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  formExePath, inEachBrowser, pakwright, pakwrightPath, requireBuilt, scratchFolder, xmrenderPath,
} from './browser.mjs';
import { ipsPatch } from './fixtures.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// axe's findings of serious or critical impact, one line each.
async function seriousViolations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations.filter(({ impact }) => impact === 'serious' || impact === 'critical')
      .map(({ id, impact, nodes }) => `${impact} ${id}: ${nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
}

let folder;
let program;
before(() => {
  for (const [path, preset] of [[pakwrightPath, 'native'], [xmrenderPath, 'native'], [formExePath, 'win32']]) {
    requireBuilt(path, preset);
  }
  folder = scratchFolder();
  writeFileSync(join(folder, 'fix.ips'), ipsPatch([{ offset: 0x10, data: Buffer.from('patched') }]));
  program = join(folder, 'fix.exe');
  pakwright('make', '--program', formExePath, '--ips', join(folder, 'fix.ips'), '--out', program);
});
after(() => {
  rmSync(folder, { recursive: true, force: true });
});

inEachBrowser('accessibility', (browser) => {
  // One session, checked at every step on the way.
  test('axe finds nothing serious in any state of the page', async () => {
    const page = await browser.open();
    const findings = {};
    const check = async (state) => { findings[state] = await seriousViolations(page); };
    await check('start');
    await page.setFiles('#patch-input', program);
    await page.idle();
    await check('program chosen');
    await page.setFiles('#target-input', xmrenderPath);
    await page.idle();
    await check('file selected');
    await page.click('#about-button');
    await page.waitFor(() => document.getElementById('note').open);
    await check('note open');
    await page.takeNotes();
    await page.expectDownload(() => page.click('#patch-button'));
    await page.waitFor(() => document.getElementById('note').open);
    await page.takeNotes();
    await check('patched');
    await page.setFiles('#patch-input', { name: 'fix.zip', buffer: Buffer.from('PK\x03\x04') });
    await page.waitFor(() => document.getElementById('note').open);
    await check('a program refused');
    assert.deepEqual(findings, {
      start: [], 'program chosen': [], 'file selected': [], 'note open': [], patched: [], 'a program refused': [],
    });
    await page.close();
  });

  test('dark mode and a phone\'s width are checked too', async () => {
    const page = await browser.open({ colorScheme: 'dark', viewport: { width: 320, height: 640 } });
    await page.setFiles('#patch-input', program);
    await page.idle();
    assert.deepEqual(await seriousViolations(page), []);
    await page.close();
  });

  test('the window, its picture, the status and the music are named for a screen reader', async () => {
    const page = await browser.open();
    const named = await page.evaluate(() => {
      const of = (id) => document.getElementById(id);
      const labelledBy = (id) => of(of(id).getAttribute('aria-labelledby')).textContent;
      return {
        window: [of('form1').tagName, of('form1').getAttribute('role'), labelledBy('form1')],
        picture: [of('picture-box').getAttribute('role'), of('picture-box').getAttribute('aria-label')],
        status: [of('status').getAttribute('role'), of('status').getAttribute('aria-live')],
        memo: of('memo1').getAttribute('aria-label'),
        music: [of('music-words').getAttribute('aria-live'),
                of(of('music-button').getAttribute('aria-describedby')).id],
        download: of('download').getAttribute('aria-live'),
        inputs: ['patch-input', 'side-input'].map((id) => of(id).labels[0].textContent.trim()),
      };
    });
    assert.deepEqual(named, {
      // A region named by the caption, no longer an "application" that
      // hides the controls' own keys.
      window: ['SECTION', null, 'form'],
      picture: ['img', "The patch program's picture"],
      status: ['status', 'polite'],
      memo: 'Information',
      music: ['polite', 'music-words'],
      download: 'polite',
      inputs: ['Patch program or .ips patch', 'Its music (.xm) and text (.txt), if it came with them'],
    });
    await page.close();
  });

  test('the note is a dialog named by its caption, described by its text, and keeps the keyboard', async () => {
    const page = await browser.open();
    await page.setFiles('#patch-input', program);
    await page.click('#about-button');
    await page.waitFor(() => document.getElementById('note').open);
    const note = await page.evaluate(() => {
      const of = (id) => document.getElementById(id);
      const dialog = of('note');
      return {
        role: dialog.getAttribute('role'),
        name: of(dialog.getAttribute('aria-labelledby')).textContent,
        description: of(dialog.getAttribute('aria-describedby')).textContent.split('\n')[0],
        focused: document.activeElement.id,
      };
    });
    assert.deepEqual(note, {
      role: 'dialog', name: 'fix', description: 'The following executable patch was created by', focused: 'note-ok',
    });
    // Tab and Shift+Tab stay on the note's buttons.
    for (const key of ['Tab', 'Tab', 'Shift+Tab']) {
      await page.press(key);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'note-ok', `after ${key}`);
    }
    // Escape closes it, as the program's message box.
    await page.press('Escape');
    assert.equal(await page.visible('#note'), false);
    await page.close();
  });
});

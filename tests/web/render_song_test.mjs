// window.form.renderSong gives exactly the samples xmrender writes with
// --seconds: the same player, the same block fill, built for the browser.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { before, test } from 'node:test';

import {
  base64Of, firstDifference, inEachBrowser, requireBuilt, sharedSongs, wavSamples, xmrenderPath,
} from './browser.mjs';

// The page's render, as bytes in node; null when the page refuses the song.
async function renderInPage(page, bytes, seconds) {
  const rendered = await page.evaluate(({ module, seconds }) => {
    const input = Uint8Array.from(atob(module), (c) => c.charCodeAt(0));
    let samples;
    try {
      samples = window.form.renderSong(input, seconds);
    } catch (error) {
      return { refused: `${error.name}: ${error.message}` };
    }
    const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return { isInt16Array: samples instanceof Int16Array, data: btoa(binary) };
  }, { module: base64Of(bytes), seconds });
  if (rendered.refused !== undefined) {
    assert.match(rendered.refused, /^Error: .*not an XM module/);
    return null;
  }
  assert.ok(rendered.isInt16Array, 'renderSong returns an Int16Array');
  return Buffer.from(rendered.data, 'base64');
}

// What xmrender writes; null when it cannot load the song.
function xmrender(song, seconds) {
  const folder = mkdtempSync(join(tmpdir(), 'form-render-'));
  try {
    const wav = join(folder, 'song.wav');
    const run = spawnSync(xmrenderPath, [song, '-o', wav, '--seconds', String(seconds)],
                          { encoding: 'utf8' });
    if (run.status === 1) return null;
    assert.equal(run.status, 0, `xmrender failed: ${run.stderr}`);
    return wavSamples(readFileSync(wav));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const songs = sharedSongs();

// xmrender's renders, made once for both browsers.
const rendered = new Map();
function xmrenderOnce(song, seconds) {
  const key = `${song} ${seconds}`;
  if (!rendered.has(key)) rendered.set(key, xmrender(song, seconds));
  return rendered.get(key);
}

inEachBrowser('renderSong', (browser) => {
  let opened;
  before(async () => {
    requireBuilt(xmrenderPath, 'native');
    opened = await browser.open();
  });

  // Every shared song for 30 seconds, looping as the program plays it; one
  // also for lengths that end inside a block, which round up to whole
  // blocks as xmrender's do.
  const cases = songs.map((song) => ({ song, seconds: 30 }));
  if (songs.length > 0) {
    cases.push({ song: songs[0], seconds: 0.01 }, { song: songs[0], seconds: 1.5 });
  }
  for (const { song, seconds } of cases) {
    // A song the player refuses is refused by both alike.
    test(`${basename(song)}, ${seconds} s: the samples of xmrender --seconds ${seconds}`, async () => {
      const got = await renderInPage(opened, readFileSync(song), seconds);
      const want = xmrenderOnce(song, seconds);
      if (want === null || got === null) {
        assert.equal(got, want, want === null ? 'xmrender refuses the song' : 'the page refuses it');
      } else {
        assert.equal(firstDifference(got, want), null);
      }
      assert.deepEqual(opened.errors, []);
    });
  }
  if (songs.length === 0) {
    test('the shared songs', { skip: 'no shared songs beside the repository' }, () => {});
  }

  test('bytes the player cannot play are refused, as xmrender refuses them', async () => {
    const refusals = await opened.evaluate(() => {
      const inputs = {
        empty: new Uint8Array(0),
        text: new TextEncoder().encode('Extended Module: but nothing else'),
      };
      const result = {};
      for (const [name, bytes] of Object.entries(inputs)) {
        try {
          window.form.renderSong(bytes, 1);
          result[name] = 'rendered';
        } catch (error) {
          result[name] = `${error.name}: ${error.message}`;
        }
      }
      return result;
    });
    for (const [name, outcome] of Object.entries(refusals)) {
      assert.match(outcome, /^Error: .*not an XM module/, name);
    }
  });

  test('a length outside (0, 86400] seconds is a RangeError', async () => {
    const outcomes = await opened.evaluate(() => {
      const module = new Uint8Array(0);
      return [0, -1, NaN, Infinity, 86400.5, '30'].map((seconds) => {
        try {
          window.form.renderSong(module, seconds);
          return 'rendered';
        } catch (error) {
          return error.name;
        }
      });
    });
    assert.deepEqual(outcomes, Array(6).fill('RangeError'));
  });
});

// The music: the program's player inside the page's audio worklet, started
// by the first click or key once the page has a module, stopped and started
// again by #music-button.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { base64Of, demoTunePath, idle, launchBrowser, openPage, requireBuilt } from './browser.mjs';

const kFrameRate = 48000;

async function report(page) {
  return page.evaluate(() => window.form.music.report());
}

// Polls the worklet's report until it satisfies done, for up to 15 s of
// the audio clock (a loaded machine may start the audio late).
async function reportWhen(page, done, what) {
  const deadline = Date.now() + 15000;
  for (;;) {
    const now = await report(page);
    if (done(now)) return now;
    if (Date.now() > deadline) throw new Error(`${what}: still ${JSON.stringify(now)}`);
    await page.waitForTimeout(50);
  }
}

// The program starts its music; a stand-in for it will do, as long as the
// module is beside it.
async function giveModule(page, name, buffer) {
  await page.setInputFiles('#patch-input', { name: 'fix.exe', mimeType: 'application/octet-stream',
                                             buffer: Buffer.alloc(100, 0x4d) });
  await page.setInputFiles('#side-input', { name, mimeType: 'audio/x-xm', buffer });
  await page.waitForFunction(() => window.form.music.state !== 'none');
}

const stateOf = (page) => page.evaluate(() => window.form.music.state);
const buttonOf = (page) => page.evaluate(() => {
  const button = document.getElementById('music-button');
  return { text: button.textContent, disabled: button.disabled };
});

describe('music', () => {
  let browser;
  let tune;
  before(async () => {
    requireBuilt(demoTunePath, 'native');
    tune = readFileSync(demoTunePath);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  test('without a module there is nothing to play', async () => {
    const { page, context } = await openPage(browser);
    await page.setInputFiles('#patch-input', { name: 'fix.exe', mimeType: 'application/octet-stream',
                                               buffer: Buffer.alloc(100, 0x4d) });
    await idle(page);
    await page.click('#memo1');
    assert.equal(await stateOf(page), 'none');
    assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: true });
    await context.close();
  });

  // Choosing the file is no gesture the browser lets sound start on; the
  // next click or key anywhere is.
  for (const [gesture, act] of [
    ['a click', (page) => page.click('#memo1')],
    ['a key', (page) => page.keyboard.press('Space')],
  ]) {
    test(`the music waits for the first click or key; ${gesture} starts it`, async () => {
      const { page, context, errors } = await openPage(browser);
      await giveModule(page, 'fix.xm', tune);
      assert.equal(await stateOf(page), 'waiting');
      await page.waitForTimeout(300);
      assert.equal((await report(page)).framesPlayed, 0);

      await act(page);
      assert.equal(await stateOf(page), 'playing');
      assert.deepEqual(await buttonOf(page), { text: 'Stop music', disabled: false });
      // A quarter of a second of the song has reached the output, and it
      // is not silence.
      const playing = await reportWhen(page, (r) => r.audibleFrames >= kFrameRate / 4,
                                       'the worklet sends no sound');
      assert.notEqual(playing.levels, 0);
      assert.ok(playing.timeMs > 0);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('#music-button stops the music and starts it again from the beginning', async () => {
    const { page, context, errors } = await openPage(browser);
    await giveModule(page, 'fix.xm', tune);
    // The button is the first gesture here: it starts the music, and the
    // same click does not stop it again.
    await page.click('#music-button');
    assert.equal(await stateOf(page), 'playing');
    const played = await reportWhen(page, (r) => r.timeMs >= 1500, 'the song does not move on');

    await page.click('#music-button');
    assert.equal(await stateOf(page), 'stopped');
    assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: false });
    const stopped = await report(page);
    assert.ok(stopped.framesPlayed >= played.framesPlayed);
    assert.equal(stopped.levels, 0);
    await page.waitForTimeout(300);
    assert.equal((await report(page)).framesPlayed, stopped.framesPlayed, 'nothing plays when stopped');
    // Clicks elsewhere leave it stopped.
    await page.click('#memo1');
    assert.equal(await stateOf(page), 'stopped');

    await page.click('#music-button');
    assert.equal(await stateOf(page), 'playing');
    const again = await reportWhen(page, (r) => r.framesPlayed > stopped.framesPlayed && r.timeMs > 0,
                                   'the music does not start again');
    assert.ok(again.timeMs < played.timeMs, `starts from the beginning, not at ${again.timeMs} ms`);
    assert.ok(again.audibleFrames > stopped.audibleFrames);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a module the player refuses gives no music and no message', async () => {
    const { page, context, errors } = await openPage(browser);
    await giveModule(page, 'fix.xm', Buffer.from('Extended Module: and nothing else'));
    await page.click('#memo1');
    await page.waitForFunction(() => window.form.music.state === 'refused');
    assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: true });
    assert.equal((await report(page)).audibleFrames, 0);
    assert.equal(await page.locator('#note').isVisible(), false);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // As on a page served without a secure origin, where a browser offers no
  // audio worklet.
  test('without audio worklets there is no music, and the page works on', async () => {
    const { page, context, errors } = await openPage(browser, {
      beforePage: () => {
        Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
      },
    });
    await giveModule(page, 'fix.xm', tune);
    await page.click('#memo1');
    await page.waitForFunction(() => window.form.music.state === 'refused');
    assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: true });
    await page.click('#about-button');
    await idle(page);
    assert.equal(await page.isVisible('#note'), true);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // The worklet's output, rendered offline, holds exactly the samples of
  // renderSong: the ring is played in order, block after block, each made
  // by the block fill as the program's audio thread makes it.
  test('the worklet plays exactly the blocks of the block fill', async () => {
    const { page, context, errors } = await openPage(browser);
    const seconds = 2;
    const result = await page.evaluate(async ({ module, seconds }) => {
      const bytes = Uint8Array.from(atob(module), (c) => c.charCodeAt(0));
      const frames = Math.ceil(seconds * 48000 / 1024) * 1024;
      const wasm = await WebAssembly.compile(
        Uint8Array.from(atob(document.getElementById('form-wasm').textContent.trim()),
                        (c) => c.charCodeAt(0)));
      const offline = new OfflineAudioContext({ numberOfChannels: 2, length: frames, sampleRate: 48000 });
      await offline.audioWorklet.addModule('data:text/javascript;charset=utf-8,' +
        encodeURIComponent(document.getElementById('music-worklet-source').textContent));
      const node = new AudioWorkletNode(offline, 'form-music', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { module: wasm },
      });
      node.connect(offline.destination);
      await new Promise((resolve) => {
        node.port.onmessage = (event) => { if (event.data.type === 'played') resolve(); };
        node.port.postMessage({ type: 'play', module: bytes.slice().buffer });
      });
      const rendered = await offline.startRendering();
      const left = rendered.getChannelData(0);
      const right = rendered.getChannelData(1);
      const want = window.form.renderSong(bytes, seconds);
      for (let frame = 0; frame < frames; frame++) {
        const got = [Math.round(left[frame] * 32768), Math.round(right[frame] * 32768)];
        if (got[0] !== want[2 * frame] || got[1] !== want[2 * frame + 1]) {
          return `frame ${frame}: ${got} instead of ${want[2 * frame]},${want[2 * frame + 1]}`;
        }
      }
      return `${frames} frames equal`;
    }, { module: base64Of(tune), seconds });
    assert.match(result, /frames equal$/);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// The music: the program's player inside the page's audio worklet, started
// by the first click, or Enter or Space on a control, once the page has a
// module, stopped and started again by #music-button; beside it, words on
// what the music does or why there is none.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { before, test } from 'node:test';

import { base64Of, demoTunePath, inEachBrowser, pause, requireBuilt } from './browser.mjs';
import { standInProgram } from './fixtures.mjs';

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
    await pause(50);
  }
}

// The program starts its music; a stand-in for it will do, as long as the
// module is beside it.
async function giveModule(page, name, buffer) {
  await page.setFiles('#patch-input', standInProgram('fix.exe'));
  await page.setFiles('#side-input', { name, mimeType: 'audio/x-xm', buffer });
  await page.waitFor(() => window.form.music.state !== 'none');
}

const stateOf = (page) => page.evaluate(() => window.form.music.state);
// The music button and the words beside it.
const buttonOf = (page) => page.evaluate(() => {
  const button = document.getElementById('music-button');
  return { text: button.textContent, disabled: button.disabled,
           words: document.getElementById('music-words').textContent };
});

const kWaiting = 'The music begins with your first click.';

let tune;
before(() => {
  requireBuilt(demoTunePath, 'native');
  tune = readFileSync(demoTunePath);
});

inEachBrowser('music', (browser) => {
  test('without a module there is nothing to play, and the page says so', async () => {
    const page = await browser.open();
    assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: true, words: 'No music.' });
    await page.setFiles('#patch-input', standInProgram('fix.exe'));
    await page.idle();
    await page.click('#memo1');
    assert.equal(await stateOf(page), 'none');
    assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: true, words: 'No music.' });
    await page.close();
  });

  // Choosing the file is no gesture the browser lets sound start on; the
  // next click, or Enter or Space on a control, is. Keys that only move
  // about or let go start nothing.
  const gestures = [
    { gesture: 'a click', starts: true, act: (page) => page.click('#memo1') },
    { gesture: 'Space on Memo1', starts: true, act: async (page) => { await page.focus('#memo1'); await page.press('Space'); } },
    { gesture: 'Enter on "About..."', starts: true,
      act: async (page) => { await page.focus('#about-button'); await page.press('Enter'); await page.takeNotes(); } },
    { gesture: 'Tab', starts: false, act: (page) => page.press('Tab') },
    { gesture: 'Escape', starts: false, act: async (page) => { await page.focus('#memo1'); await page.press('Escape'); } },
    { gesture: 'Shift and Control', starts: false,
      act: async (page) => { await page.focus('#memo1'); await page.press('Shift'); await page.press('Control'); } },
    { gesture: 'Space on the page', starts: false, act: (page) => page.press('Space') },
  ];
  for (const { gesture, starts, act } of gestures) {
    test(`the music waits for the first click or press; ${gesture} ${starts ? 'starts it' : 'does not'}`, async () => {
      const page = await browser.open();
      await giveModule(page, 'fix.xm', tune);
      assert.equal(await stateOf(page), 'waiting');
      assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: false, words: kWaiting });
      await pause(300);
      assert.equal((await report(page)).framesPlayed, 0);

      await act(page);
      if (!starts) {
        await pause(200);
        assert.equal(await stateOf(page), 'waiting');
        assert.equal((await report(page)).framesPlayed, 0);
        await page.close();
        return;
      }
      assert.equal(await stateOf(page), 'playing');
      // The page asks the browser for the player's own rate and says what
      // it got: then the worklet sends the samples of the block fill.
      const { frameRate } = await report(page);
      assert.equal(frameRate, kFrameRate);
      assert.deepEqual(await buttonOf(page), {
        text: 'Stop music', disabled: false, words: `The music plays at ${kFrameRate} Hz.`,
      });
      // A quarter of a second of the song has reached the output, and it
      // is not silence.
      const playing = await reportWhen(page, (r) => r.audibleFrames >= kFrameRate / 4,
                                       'the worklet sends no sound');
      assert.notEqual(playing.levels, 0);
      assert.ok(playing.timeMs > 0);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('#music-button stops the music and starts it again from the beginning', async () => {
    const page = await browser.open();
    await giveModule(page, 'fix.xm', tune);
    // The button is the first gesture here: it starts the music, and the
    // same click does not stop it again.
    await page.click('#music-button');
    assert.equal(await stateOf(page), 'playing');
    const played = await reportWhen(page, (r) => r.timeMs >= 1500, 'the song does not move on');

    await page.click('#music-button');
    assert.equal(await stateOf(page), 'stopped');
    assert.deepEqual(await buttonOf(page), { text: 'Play music', disabled: false, words: 'The music is stopped.' });
    const stopped = await report(page);
    assert.ok(stopped.framesPlayed >= played.framesPlayed);
    assert.equal(stopped.levels, 0);
    await pause(300);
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
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Said at once, before any gesture, in the words `pakwright make
  // --music` refuses it with; no note, as the program shows none.
  for (const [what, module, reason] of [
    ['a module the loader turns down', Buffer.from('Extended Module: and nothing else'), null],
    ['an empty module', Buffer.alloc(0), 'the file is empty, and the program plays nothing of it'],
  ]) {
    test(`${what} gives no music, and the words say why beside the button`, async () => {
      const page = await browser.open();
      await giveModule(page, 'fix.xm', module);
      assert.equal(await stateOf(page), 'refused');
      const { text, disabled, words } = await buttonOf(page);
      assert.deepEqual({ text, disabled }, { text: 'Play music', disabled: true });
      if (reason !== null) assert.equal(words, `fix.xm: the program would not play it: ${reason}`);
      assert.match(words, /^fix\.xm: the program would not play it: ./);
      await page.click('#memo1');
      assert.equal(await stateOf(page), 'refused');
      assert.equal((await report(page)).audibleFrames, 0);
      assert.equal(await page.visible('#note'), false);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  // As on a page served without a secure origin, where a browser offers no
  // audio worklet.
  test('without audio worklets there is no music, the page says why and works on', async () => {
    const page = await browser.open({
      beforePage: () => {
        Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
      },
    });
    await giveModule(page, 'fix.xm', tune);
    await page.click('#memo1');
    await page.waitFor(() => window.form.music.state === 'refused');
    const { text, disabled, words } = await buttonOf(page);
    assert.deepEqual({ text, disabled }, { text: 'Play music', disabled: true });
    assert.match(words, /^No music here: this browser lets the page run no audio worklet \(.+\)\.$/);
    await page.click('#about-button');
    await page.idle();
    assert.equal(await page.visible('#note'), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The worklet's output, rendered offline, holds exactly the samples of
  // renderSong: the ring is played in order, block after block, each made
  // by the block fill as the program's audio thread makes it.
  test('the worklet plays exactly the blocks of the block fill', async () => {
    const page = await browser.open();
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
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The page on every screen: on a phone 320 or 375 pixels wide as on a
// desktop, the whole window shows, never cut off and never scrolled
// sideways; everything a finger presses is at least 24 pixels tall; nothing
// moves when the patched copy's line appears; in dark mode the page around
// the window is dark and the window keeps the program's colours. The
// window's screenshots at each width are compared with the desktop's: the
// same pixels where the window is shown at its own size, the same picture
// scaled where it is shown smaller. What the screen shows is kept beside
// the page (screen-WIDTH-BROWSER.png), made afresh on every run.
import assert from 'node:assert/strict';
import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { PNG } from 'pngjs';

import {
  formExePath, inEachBrowser, pakwright, pakwrightPath, requireBuilt, scratchFolder, screenshotDir, xmrenderPath,
} from './browser.mjs';
import { bmpPicture, ipsPatch } from './fixtures.mjs';

// The touch target every control keeps, in CSS pixels.
const kTouchHeight = 24;
const kWidths = [320, 375, 1280];
const kDesktop = 1280;

// Everything a user presses, with the window's controls among them.
const kControls = ['#patch-input', '#side-input', '#music-button', '#select-file-button', '#patch-button',
                   '#about-button', '#download-link'];

let folder;
let program;
let info;
before(() => {
  for (const [path, preset] of [[pakwrightPath, 'native'], [xmrenderPath, 'native'], [formExePath, 'win32']]) {
    requireBuilt(path, preset);
  }
  folder = scratchFolder();
  writeFileSync(join(folder, 'fix.ips'), ipsPatch([{ offset: 0x10, data: Buffer.from('patched') }]));
  const art = join(folder, 'art.bmp');
  // Stripes and a gradient, which show any part of the picture cut off.
  writeFileSync(art, bmpPicture(318, 224, (x, y) => [(x * 4) % 256, y, (x >> 4) % 2 ? 220 : 40]));
  program = join(folder, 'fix.exe');
  pakwright('make', '--program', formExePath, '--ips', join(folder, 'fix.ips'), '--out', program, '--picture', art,
            '--date', '01/02/2024 3:04:05');
  info = join(folder, 'fix.txt');
  writeFileSync(info, ' A text that runs on long enough to wrap inside Memo1 on every screen the page is shown on.');
});
after(() => {
  rmSync(folder, { recursive: true, force: true });
});

// The window's box, and how the page lies on the screen.
function layout(page) {
  return page.evaluate(() => {
    const box = document.getElementById('form1').getBoundingClientRect();
    return {
      window: { x: box.left, y: box.top, width: box.width, height: box.height },
      viewport: document.documentElement.clientWidth,
      pageWidth: document.documentElement.scrollWidth,
    };
  });
}

// How tall a control is to a finger: the stretch of its vertical middle
// line where a touch lands on it (or on its label, which presses it too).
function touchHeights(page, selectors) {
  return page.evaluate((selectors) => Object.fromEntries(selectors.map((selector) => {
    const control = document.querySelector(selector);
    const box = control.getBoundingClientRect();
    const x = box.left + box.width / 2;
    let hits = 0;
    const step = 0.25;
    for (let y = box.top - 12; y <= box.bottom + 12; y += step) {
      const found = document.elementFromPoint(x, y);
      if (found !== null && (control.contains(found) || found === control.labels?.[0])) hits++;
    }
    return [selector, hits * step];
  })), selectors);
}

// The screenshot's pixels as RGBA rows.
const decoded = (picture) => PNG.sync.read(picture);

// How far two pictures of the same size lie apart: the mean difference of
// a channel, and the share of pixels that differ by more than a quarter.
function difference(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let sum = 0;
  let far = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let most = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(a.data[i + c] - b.data[i + c]);
      sum += d;
      most = Math.max(most, d);
    }
    if (most > 64) far++;
  }
  const pixels = a.width * a.height;
  return { mean: sum / (3 * pixels), far: far / pixels };
}

// The picture made smaller to the given size, each pixel the mean of the
// area it covers.
function scaledDown(picture, width, height) {
  const out = { width, height, data: Buffer.alloc(width * height * 4) };
  const sx = picture.width / width;
  const sy = picture.height / height;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const sum = [0, 0, 0];
      let weight = 0;
      for (let py = Math.floor(y * sy); py < Math.min(picture.height, Math.ceil((y + 1) * sy)); py++) {
        const wy = Math.min(py + 1, (y + 1) * sy) - Math.max(py, y * sy);
        for (let px = Math.floor(x * sx); px < Math.min(picture.width, Math.ceil((x + 1) * sx)); px++) {
          const w = wy * (Math.min(px + 1, (x + 1) * sx) - Math.max(px, x * sx));
          const at = 4 * (py * picture.width + px);
          for (let c = 0; c < 3; c++) sum[c] += w * picture.data[at + c];
          weight += w;
        }
      }
      const at = 4 * (y * width + x);
      for (let c = 0; c < 3; c++) out.data[at + c] = Math.round(sum[c] / weight);
      out.data[at + 3] = 255;
    }
  }
  return out;
}

// The window's own colours, which no colour scheme changes.
function windowColours(page) {
  return page.evaluate(() => {
    const colour = (selector, property) => getComputedStyle(document.querySelector(selector))[property];
    return {
      panel: colour('.main-panel', 'backgroundColor'), memo: colour('#memo1', 'backgroundColor'),
      memoText: colour('#memo1', 'color'), caption: colour('#caption', 'color'),
      button: colour('#about-button', 'backgroundColor'), note: colour('#note', 'backgroundColor'),
    };
  });
}

inEachBrowser('screens', (browser) => {
  // The window at each width with the program, its picture and text, then
  // patched.
  const shots = new Map();
  for (const width of kWidths) {
    test(`${width} px wide: the whole window, controls tall enough to touch, nothing moves`, async (t) => {
      const page = await browser.open({ viewport: { width, height: 900 } });
      await page.setFiles('#patch-input', program);
      await page.setFiles('#side-input', info);
      await page.idle();

      const shown = await layout(page);
      assert.ok(shown.pageWidth <= shown.viewport, `the page is ${shown.pageWidth} px wide in ${shown.viewport}`);
      assert.ok(shown.window.x >= 0 && shown.window.x + shown.window.width <= shown.viewport,
                `the window lies at ${shown.window.x}..${shown.window.x + shown.window.width}`);
      // Scaled down only where it does not fit.
      const fullWidth = await page.evaluate(() => document.getElementById('form1').offsetWidth);
      // Shown at its own size, it stands on whole pixels, or its text would
      // be blurred.
      if (width >= fullWidth + 32) {
        assert.equal(shown.window.width, fullWidth);
        assert.equal(shown.window.x % 1, 0, `the window stands at x = ${shown.window.x}`);
      } else {
        assert.ok(shown.window.width < fullWidth);
      }

      shots.set(width, decoded(await page.screenshot({ clip: shown.window })));

      await page.setFiles('#target-input', xmrenderPath);
      await page.idle();
      await page.expectDownload(() => page.click('#patch-button'));
      await page.takeNotes();
      assert.equal(await page.visible('#download-link'), true);
      assert.deepEqual((await layout(page)).window, shown.window, 'the window moved');
      await page.screenshot({ path: join(screenshotDir, `screen-${width}-${browser.kind}.png`), fullPage: true });

      const heights = await touchHeights(page, kControls);
      t.diagnostic(`to touch: ${Object.entries(heights).map(([selector, height]) => `${selector} ${height}`).join(', ')}`);
      for (const [selector, height] of Object.entries(heights)) {
        assert.ok(height >= kTouchHeight, `${selector} is ${height} px tall to touch`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the screenshots at each width show the same window', (t) => {
    const desktop = shots.get(kDesktop);
    assert.ok(desktop !== undefined, 'the desktop screenshot was not taken');
    for (const width of kWidths.filter((w) => w !== kDesktop)) {
      const shot = shots.get(width);
      assert.ok(shot !== undefined, `the screenshot at ${width} px was not taken`);
      const scaled = shot.width === desktop.width ? desktop : scaledDown(desktop, shot.width, shot.height);
      const { mean, far } = difference(shot, scaled);
      t.diagnostic(`${width} px: mean difference ${mean.toFixed(2)}, ${(100 * far).toFixed(2)} % of pixels far apart`);
      // Text drawn at a smaller size is never quite the larger one shrunk.
      const [mostMean, mostFar] = shot.width === desktop.width ? [0, 0] : [8, 0.05];
      assert.ok(mean <= mostMean && far <= mostFar,
                `${width} px: mean difference ${mean.toFixed(2)}, ${(100 * far).toFixed(2)} % of pixels far apart`);
    }
  });

  test('dark mode darkens the page around the window, never the window', async () => {
    const light = await browser.open();
    const dark = await browser.open({ colorScheme: 'dark' });
    const background = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.notEqual(await background(dark), await background(light));
    const [darkest] = (await background(dark)).match(/\d+/g).map(Number);
    assert.ok(darkest < 64, `the dark page is ${await background(dark)}`);
    assert.deepEqual(await windowColours(dark), await windowColours(light));

    const shots = [];
    for (const page of [light, dark]) {
      await page.setFiles('#patch-input', program);
      await page.idle();
      shots.push(decoded(await page.screenshot({ clip: (await layout(page)).window })));
    }
    await dark.screenshot({ path: join(screenshotDir, `screen-dark-${browser.kind}.png`), fullPage: true });
    const { mean } = difference(shots[0], shots[1]);
    assert.ok(mean <= 0.5, `the window differs in dark mode: mean difference ${mean.toFixed(2)}`);
    await light.close();
    await dark.close();
  });
});

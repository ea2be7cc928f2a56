// The title-bar logo's flip and the sparks behind the action buttons, with and
// without the user's wish for reduced motion.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { startBench, until } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

// Page fixtures, installed before the page's script runs: Math.random answers
// window.__rand, and every canvas counts its frames (clearRect) and the sparks
// drawn in its last frame (arc).
function fixtures() {
  window.__rand = 0.5;
  Math.random = () => window.__rand;
  const proto = CanvasRenderingContext2D.prototype;
  const { clearRect, arc } = proto;
  window.__draws = new Map();
  const of = (cv) => {
    if (!__draws.has(cv)) __draws.set(cv, { frames: 0, last: 0, max: 0 });
    return __draws.get(cv);
  };
  proto.clearRect = function (...a) {
    const d = of(this.canvas);
    d.frames++;
    d.last = 0;
    return clearRect.apply(this, a);
  };
  proto.arc = function (...a) {
    const d = of(this.canvas);
    d.max = Math.max(d.max, ++d.last);
    return arc.apply(this, a);
  };
}

// Opens the studio with the fixtures and, with `clock`, a paused clock that moves
// only by runFor (animation frames come every 16 ms).
async function openWithFixtures({ clock = false, reduce = false, init } = {}) {
  const s = await bench.open({ key: true, clock });
  await s.context.addInitScript(fixtures);
  if (init) await s.context.addInitScript(init);
  if (reduce) await s.page.emulateMedia({ reducedMotion: 'reduce' });
  await s.reload();
  if (clock) await s.page.clock.pauseAt(await s.page.evaluate(() => Date.now() + 1000));
  if (!reduce) await sized(s.page, true);
  return s;
}

// Sizing follows the real rendering's resize observations: waits until the speech
// view's spark canvas has a size (shown) or none (hidden).
const sized = (page, shown) => until(() => page.evaluate((want) => ($('go').previousElementSibling.width > 0) === want, shown));

const drawsOf = (page, id) => page.evaluate((i) => __draws.get($(i).previousElementSibling) ?? null, id);

// The lit pixels of a button's canvas: count, alpha-weighted centre in CSS pixels, the
// colour of the most opaque pixel, and the canvas's CSS size.
const pixels = (page, id) => page.evaluate((i) => {
  const cv = $(i).previousElementSibling;
  const ratio = cv.width / (cv.clientWidth || 1);
  const data = cv.width ? cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data : [];
  let lit = 0, sum = 0, x = 0, y = 0;
  let rgb = [], top = 0;
  for (let p = 0; p < data.length; p += 4) {
    const a = data[p + 3];
    if (!a) continue;
    lit++;
    sum += a;
    x += a * ((p / 4) % cv.width);
    y += a * Math.floor(p / 4 / cv.width);
    if (a > top) [top, rgb] = [a, [data[p], data[p + 1], data[p + 2]]];
  }
  return { lit, x: sum && (x / sum + 0.5) / ratio, y: sum && (y / sum + 0.5) / ratio, rgb, W: cv.clientWidth, H: cv.clientHeight };
}, id);

const logoClass = (page) => page.evaluate(() => $('logo').className);
const faces = (page) => page.evaluate(() => ['word', 'mark'].map((f) => getComputedStyle(document.querySelector(`#logo .${f}`)).opacity));
const flipAnimation = (page) => page.evaluate(() => {
  const a = document.querySelector('#logo .flip').getAnimations()[0];
  return a && { name: a.animationName, ms: a.currentTime };
});

describe('logo flip', () => {
  test('entering turns it to the symbol, leaving turns it back, leaving alone does nothing', async () => {
    const s = await bench.open({ key: true });
    try {
      await s.page.dispatchEvent('#logo', 'mouseleave');
      assert.equal(await logoClass(s.page), 'fw-logo fwl');
      await s.page.hover('#logo');
      assert.equal(await logoClass(s.page), 'fw-logo fwl spin');
      assert.equal((await flipAnimation(s.page)).name, 'fwspin');
      await s.page.waitForTimeout(1000);
      assert.deepEqual(await faces(s.page), ['0', '1']);
      await s.page.mouse.move(700, 500);
      assert.equal(await logoClass(s.page), 'fw-logo fwl unspin');
      assert.equal((await flipAnimation(s.page)).name, 'fwspinBack');
      await s.page.waitForTimeout(1000);
      assert.deepEqual(await faces(s.page), ['1', '0']);
    } finally {
      await s.close();
    }
  });

  test('every added class starts its turn from the beginning', async () => {
    const s = await bench.open({ key: true });
    try {
      await s.page.hover('#logo');
      await s.page.waitForTimeout(400);
      await s.page.dispatchEvent('#logo', 'touchstart');  // spin again, while it turns
      const again = await flipAnimation(s.page);
      assert.equal(again.name, 'fwspin');
      assert.ok(again.ms < 250, `restarted at ${again.ms} ms`);  // 400 ms without the restart
      await s.page.waitForTimeout(400);
      await s.page.mouse.move(700, 500);
      const back = await flipAnimation(s.page);
      assert.equal(back.name, 'fwspinBack');
      assert.ok(back.ms < 250, `turn back from ${back.ms} ms`);
    } finally {
      await s.close();
    }
  });

  test('a touch turns it to the symbol and 1.4 s later back to the word logo', async () => {
    const s = await bench.open({ key: true, clock: true });
    try {
      await s.page.clock.pauseAt(await s.page.evaluate(() => Date.now() + 1000));
      await s.page.dispatchEvent('#logo', 'touchstart');
      assert.equal(await logoClass(s.page), 'fw-logo fwl spin');
      await s.page.clock.runFor(1399);
      assert.equal(await logoClass(s.page), 'fw-logo fwl spin');
      await s.page.clock.runFor(1);
      assert.equal(await logoClass(s.page), 'fw-logo fwl unspin');
    } finally {
      await s.close();
    }
  });
});

describe('action-button sparks', () => {
  test('a canvas behind each action button, 60 px wider and 80 px taller than its wrapper', async () => {
    const s = await bench.open({ key: true });
    try {
      for (const v of ['tts', 'sts', 'design', 'clone']) {
        await s.page.evaluate((x) => showView(x), v);
        const got = await s.page.evaluate((x) => {
          const btn = document.querySelector(`#v-${x} .mbtn`);
          const cv = btn.parentElement.firstElementChild;
          const cs = getComputedStyle(cv);
          return {
            tag: cv.tagName, hidden: cv.getAttribute('aria-hidden'),
            grow: [cv.clientWidth - btn.parentElement.clientWidth, cv.clientHeight - btn.parentElement.clientHeight],
            at: [cv.offsetLeft, cv.offsetTop], z: cs.zIndex, events: cs.pointerEvents, behind: document.elementFromPoint(
              btn.getBoundingClientRect().x + 5, btn.getBoundingClientRect().y + 5) === btn,
          };
        }, v);
        assert.deepEqual(got, { tag: 'CANVAS', hidden: 'true', grow: [60, 80], at: [-30, -40], z: '-1', events: 'none', behind: true }, v);
      }
    } finally {
      await s.close();
    }
  });

  test('the canvas resolution follows the pixel ratio up to twice the CSS size', async () => {
    for (const [dpr, factor] of [[1, 1], [1.5, 1.5], [3, 2]]) {
      const s = await openWithFixtures({ init: `Object.defineProperty(window, 'devicePixelRatio', { get: () => ${dpr} })` });
      try {
        const [w, cw, h, ch] = await s.page.evaluate(() => {
          const cv = $('go').previousElementSibling;
          return [cv.width, cv.clientWidth, cv.height, cv.clientHeight];
        });
        assert.deepEqual([w, h], [Math.trunc(cw * factor), Math.trunc(ch * factor)], `ratio ${dpr}`);
      } finally {
        await s.close();
      }
    }
  });

  test('ambient sparks in violet rise from the visible button only, at most 26, fewer when disabled', async () => {
    const s = await openWithFixtures({ clock: true });
    try {
      // 0.2: an ambient spark is due for an enabled button (odds 0.3), not for a disabled one (0.12).
      await s.page.evaluate(() => { window.__rand = 0.2; $('go').disabled = true; });
      await s.page.clock.runFor(16 * 20);
      assert.equal((await drawsOf(s.page, 'go')).max, 0);
      await s.page.evaluate(() => { $('go').disabled = false; });
      await s.page.clock.runFor(16 * 60);
      const go = await drawsOf(s.page, 'go');
      assert.deepEqual([go.last, go.max], [26, 26]);
      const px = await pixels(s.page, 'go');
      assert.ok(px.lit > 50, `${px.lit} pixels lit`);
      // between the glow #B48AF7 and the spark #D4B5FE
      assert.ok(px.rgb[0] >= 0xB0 && px.rgb[0] <= 0xD8 && px.rgb[1] >= 0x86 && px.rgb[1] <= 0xB9 && px.rgb[2] >= 0xF3, `colour ${px.rgb}`);
      assert.ok(px.y > 40 && px.y < px.H - 40, 'rising from the bottom edge over the button');
      for (const hidden of ['sGo', 'dGo', 'cGo']) assert.equal(await drawsOf(s.page, hidden), null, `${hidden} did no work`);

      // A burst is not limited by the 26, and no ambient spark joins until it has died away.
      await s.page.click('#go');
      await s.page.clock.runFor(16 * 3);
      assert.equal((await drawsOf(s.page, 'go')).last, 66);
      await s.page.clock.runFor(16 * 40);
      assert.equal((await drawsOf(s.page, 'go')).last, 66);
      await s.page.clock.runFor(16 * 20);
      const later = await drawsOf(s.page, 'go');
      assert.deepEqual([later.last, later.max], [26, 66]);
    } finally {
      await s.close();
    }
  });

  test('a burst flies from the centre, freezes while its view is hidden and flies on when shown', async () => {
    // With every random draw at 0.5 no ambient spark appears, and all 40 burst sparks
    // fly together: 3.25 px left and 1 px up per frame, falling back by 0.03 px per frame.
    const s = await openWithFixtures({ clock: true });
    try {
      const flown = (px) => {
        const k = Math.round((px.W / 2 - px.x) / 3.25);
        const y = px.H / 2 - k + (0.03 * k * (k - 1)) / 2;
        assert.ok(Math.abs(px.W / 2 - 3.25 * k - px.x) < 0.6 && Math.abs(px.y - y) < 0.6, `spark at ${px.x}, ${px.y} after ${k} frames`);
        return k;
      };
      await s.page.click('#go');
      await s.page.clock.runFor(16 * 5);
      const before = flown(await pixels(s.page, 'go'));
      assert.ok(before >= 4 && before <= 6, `${before} frames`);

      await s.page.click('.side .nav[data-v=sts]');
      await sized(s.page, false);
      const framesBefore = (await drawsOf(s.page, 'go')).frames;
      await s.page.clock.runFor(16 * 125);  // long enough for every spark to die if it flew on
      assert.equal((await drawsOf(s.page, 'go')).frames, framesBefore, 'no frame drawn while hidden');

      await s.page.click('.side .nav[data-v=tts]');
      await sized(s.page, true);
      await s.page.clock.runFor(16);
      const px = await pixels(s.page, 'go');
      assert.ok(px.lit > 0, 'the sparks are still there');
      const afterShow = flown(px);
      assert.ok(afterShow > before && afterShow <= before + 2, `${before} frames, then ${afterShow}`);
    } finally {
      await s.close();
    }
  });

  test('the glow copied from blurred sizes looks like the engine blurring every spark', async () => {
    // The real window runs the same comparison (tests/host/scenarios/spark-glow.js).
    const scenario = readFileSync(new URL('../../host/scenarios/spark-glow.js', import.meta.url), 'utf8');
    const s = await bench.open({ key: true });
    try {
      const got = await s.page.evaluate(`(async () => { ${scenario} })()`);
      for (const ratio of ['1', '2']) {
        assert.ok(got[ratio].lit > 2000 * Number(ratio), `ratio ${ratio}: ${got[ratio].lit} pixels lit`);
        assert.ok(got[ratio].diff <= 6, `ratio ${ratio}: channels differ by up to ${got[ratio].diff} of 255`);
      }
    } finally {
      await s.close();
    }
  });

  test('each frame clears just what the last one drew, which leaves the canvas as empty as a full clear', async () => {
    // Seeded draws for ambient sparks and bursts of every size; after each clear the whole
    // canvas must be empty, at pixel ratios where the glow reaches far or little in CSS pixels.
    const check = () => {
      let seed = 7;
      Math.random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
      window.__clean = { frames: 0, dirty: 0 };
      const { clearRect } = CanvasRenderingContext2D.prototype;
      CanvasRenderingContext2D.prototype.clearRect = function (...a) {
        clearRect.apply(this, a);
        const { data } = this.getImageData(0, 0, this.canvas.width, this.canvas.height);
        __clean.frames++;
        for (let p = 3; p < data.length; p += 4) if (data[p]) { __clean.dirty++; break; }
      };
    };
    for (const dpr of [0.5, 1, 2]) {
      const s = await openWithFixtures({ clock: true, init: `Object.defineProperty(window, 'devicePixelRatio', { get: () => ${dpr} }); (${check})()` });
      try {
        await s.page.clock.runFor(16 * 60);
        await s.page.click('#go');
        await s.page.clock.runFor(16 * 20);
        await s.page.click('#go');
        await s.page.clock.runFor(16 * 60);
        const clean = await s.page.evaluate(() => __clean);
        assert.ok(clean.frames >= 130, `ratio ${dpr}: ${clean.frames} frames`);
        assert.equal(clean.dirty, 0, `ratio ${dpr}: frames that left something behind`);
        assert.ok((await drawsOf(s.page, 'go')).max > 40, `ratio ${dpr}: the bursts were drawn`);
      } finally {
        await s.close();
      }
    }
  });
});

test('with reduced motion the logo stays, and the buttons get empty canvases and no frames', async () => {
  const s = await openWithFixtures({ reduce: true });
  try {
    await s.page.hover('#logo');
    await s.page.dispatchEvent('#logo', 'touchstart');
    await s.page.mouse.move(700, 500);
    assert.equal(await logoClass(s.page), 'fw-logo fwl');
    assert.equal(await s.page.locator('.magic > canvas').count(), 4);
    await s.page.click('#go');
    await s.page.waitForTimeout(300);
    assert.equal((await pixels(s.page, 'go')).lit, 0);
    assert.equal(await s.page.evaluate(() => __draws.size), 0);
  } finally {
    await s.close();
  }
});

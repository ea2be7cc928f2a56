// The zoom indicator: its level from the window's outer and inner widths, its texts,
// its hide timer and the windows that never get it. Chromium does not zoom on its own
// here, so the tests give the window the outer width a zoom would give it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startBench } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

// Sets outer / inner to the ratio given in per cent of the current inner width and
// tells the page, as a zoom step would.
function zoomTo(page, outer, inner) {
  return page.evaluate(([o, i]) => {
    Object.defineProperty(window, 'outerWidth', { configurable: true, get: () => o });
    Object.defineProperty(window, 'innerWidth', { configurable: true, get: () => i });
    dispatchEvent(new Event('resize'));
  }, [outer, inner]);
}

const hud = (page) => page.evaluate(() => {
  const h = document.querySelector('.fw-zoomhud');
  return h && { level: h.querySelector('span').textContent, word: h.querySelector('small').textContent, on: h.classList.contains('on') };
});

describe('zoom indicator', () => {
  let s;
  before(async () => { s = await bench.open({ key: true }); });
  after(async () => { await s?.close(); });

  test('snaps the outer to inner ratio to the nearest level and names its direction', async () => {
    const table = [
      // outer, inner, level, word
      [950, 1000, '100 %', 'Standard'],  // midpoint of 90 and 100: 100 keeps it
      [1050, 1000, '100 %', 'Standard'], // midpoint of 100 and 110 as well
      [1049, 1000, '100 %', 'Standard'],
      [1051, 1000, '110 %', 'größer'],
      [949, 1000, '90 %', 'kleiner'],
      [875, 1000, '85 %', 'kleiner'],    // midpoint of 85 and 90: the lower one
      [1125, 1000, '110 %', 'größer'],   // midpoint of 110 and 115
      [1126, 1000, '115 %', 'größer'],
      [650, 1000, '63 %', 'kleiner'],
      [333, 1000, '33 %', 'kleiner'],
      [667, 1000, '67 %', 'kleiner'],
      [1584, 1440, '110 %', 'größer'],   // what a real 110 % window reports: 1440 over 1309
      [1440, 1309, '110 %', 'größer'],
      [290, 1000, '25 %', 'kleiner'],
      [100, 1000, '25 %', 'kleiner'],    // below the list
      [2000, 1000, '200 %', 'größer'],
      [9000, 1000, '500 %', 'größer'],   // above the list
    ];
    for (const [outer, inner, level, word] of table) {
      const away = level === '500 %' ? [250, 1000] : [5000, 1000];
      await zoomTo(s.page, ...away);
      await zoomTo(s.page, outer, inner);
      assert.deepEqual(await hud(s.page), { level, word, on: true }, `${outer} / ${inner}`);
    }
  });

  test('a resize that keeps the level changes nothing on the page', async () => {
    await zoomTo(s.page, 1000, 1000);
    await zoomTo(s.page, 1250, 1000);
    const before = await hud(s.page);
    await s.page.evaluate(() => { window.__hudTouched = 0; new MutationObserver(() => window.__hudTouched++).observe(document.querySelector('.fw-zoomhud'), { subtree: true, childList: true, attributes: true, characterData: true }); });
    for (const [o, i] of [[1200, 960], [1500, 1200], [1251, 1000]]) await zoomTo(s.page, o, i);
    await s.page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    assert.deepEqual(await hud(s.page), before);
    assert.equal(await s.page.evaluate(() => window.__hudTouched), 0);
  });

  test('one element with its look, hidden at rest and when printed', async () => {
    const t = await bench.open({ key: true });
    try {
      // A second copy of the script finds the indicator and adds nothing.
      await t.page.evaluate(() => new Promise((ok) => {
        const again = document.createElement('script');
        again.src = '/assets/fw-zoomhud.js';
        again.onload = ok;
        document.body.append(again);
      }));
      const look = await t.page.evaluate(() => {
        const all = document.querySelectorAll('.fw-zoomhud');
        const h = all[0];
        const cs = getComputedStyle(h);
        return {
          count: all.length, id: h.id, live: h.getAttribute('aria-live'), parent: h.parentElement.tagName,
          kids: [...h.children].map((c) => c.tagName), texts: [...h.children].map((c) => c.textContent),
          box: [cs.position, cs.top, cs.right, cs.zIndex, cs.opacity, cs.transform, cs.pointerEvents, cs.borderRadius],
          dot: [getComputedStyle(h.children[0]).backgroundColor, getComputedStyle(h.children[0]).width],
          word: [getComputedStyle(h.children[2]).fontSize, getComputedStyle(h.children[2]).color],
        };
      });
      assert.deepEqual(look, {
        count: 1, id: 'fw-zoomhud', live: 'polite', parent: 'BODY', kids: ['I', 'SPAN', 'SMALL'], texts: ['', '', ''],
        box: ['fixed', '14px', '16px', '100000', '0', 'matrix(1, 0, 0, 1, 0, -6)', 'none', '999px'],
        dot: ['rgb(133, 103, 171)', '6px'],
        word: ['10px', 'rgba(255, 255, 255, 0.55)'],
      });
      await t.page.emulateMedia({ media: 'print' });
      assert.equal(await t.page.evaluate(() => getComputedStyle(document.querySelector('.fw-zoomhud')).display), 'none');
    } finally {
      await t.close();
    }
  });
});

test('the indicator hides 1800 ms after the last change', async () => {
  const s = await bench.open({ key: true, clock: true });
  try {
    await s.page.clock.pauseAt(await s.page.evaluate(() => Date.now() + 1000));
    await zoomTo(s.page, 1100, 1000);
    assert.equal((await hud(s.page)).on, true);
    await s.page.clock.runFor(1000);
    await zoomTo(s.page, 1250, 1000);  // a new change restarts the time
    await s.page.clock.runFor(1000);
    assert.deepEqual(await hud(s.page), { level: '125 %', word: 'größer', on: true });
    await s.page.clock.runFor(799);
    assert.equal((await hud(s.page)).on, true);
    await s.page.clock.runFor(1);
    assert.equal((await hud(s.page)).on, false);
    assert.equal((await hud(s.page)).level, '125 %');
  } finally {
    await s.close();
  }
});

test('keeps its size when the page itself is zoomed by CSS', async () => {
  const s = await bench.open({ key: true });
  try {
    await s.context.addInitScript(() => {
      // Before deferred scripts run.
      document.addEventListener('readystatechange', () => { document.documentElement.style.zoom = '2'; }, { once: true });
    });
    await s.reload();
    assert.equal(await s.page.evaluate(() => document.querySelector('.fw-zoomhud').style.zoom), '0.5');
  } finally {
    await s.close();
  }
});

test('windows of 900 px or less and touch-only devices never get the indicator', async () => {
  const cases = [
    ['900 px wide', { viewport: { width: 900, height: 700 } }, null],
    ['coarse pointer', {}, () => {
      const real = window.matchMedia.bind(window);
      window.matchMedia = (q) => (q === '(pointer:fine)' ? { matches: false, media: q } : real(q));
    }],
  ];
  for (const [name, opts, init] of cases) {
    const s = await bench.open({ key: true, ...opts });
    try {
      if (init) {
        await s.context.addInitScript(init);
        await s.reload();
      }
      await zoomTo(s.page, 2000, 1000);
      assert.equal(await hud(s.page), null, name);
      // A window that grows later still gets none.
      await zoomTo(s.page, 1400, 1400);
      assert.equal(await hud(s.page), null, name);
    } finally {
      await s.close();
    }
  }
});

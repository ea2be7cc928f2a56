// The layout at the breakpoints, the hidden rule, and the look that scripts rely on.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startBench } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

// Computed facts of the shell at the current width; the balance box is shown
// (hidden removed) so that only the breakpoint can hide it.
function layout(page) {
  return page.evaluate(() => {
    $('bal').hidden = false;
    const cols = (e) => getComputedStyle(e).gridTemplateColumns.split(' ').length;
    const d = (sel) => getComputedStyle(document.querySelector(sel)).display;
    const side = document.querySelector('.side');
    const row = document.createElement('div');
    row.className = 'vrow';
    row.innerHTML = '<button class="play"></button><div class="av s">A</div><div class="nm"><b><span>Name</span></b></div><div class="act"></div>';
    const item = document.createElement('div');
    item.className = 'item';
    item.innerHTML = '<button class="play"></button><div class="mid"><b>T</b></div><div class="dl"><button class="btn">WAV</button></div>';
    document.querySelector('#res').append(item);
    showView('voices');
    document.querySelector('#vlist').append(row);
    const vrow = [cols(row), getComputedStyle(row.querySelector('.av')).display];
    showView('tts');
    const dl = item.querySelector('.dl').getBoundingClientRect();
    const play = item.querySelector('.play').getBoundingClientRect();
    const out = {
      tts: cols(document.querySelector('#v-tts .tts')),
      shell: cols($('app')),
      sideDir: getComputedStyle(side).flexDirection,
      sideScroll: getComputedStyle(side).overflowX,
      navWrap: getComputedStyle(document.querySelector('.side .nav')).whiteSpace,
      lab: d('.side .lab'),
      grow: d('.side .grow'),
      bal: d('#bal'),
      chip: d('#edition'),
      two: cols(document.querySelector('#v-clone .two')),
      pad: getComputedStyle($('v-tts')).paddingLeft,
      vrow,
      itemCols: cols(item),
      dlOwnRow: dl.top >= play.bottom,
      copyOwnLine: document.querySelector('.f .copy').getBoundingClientRect().top > $('ver').getBoundingClientRect().bottom - 1,
    };
    row.remove();
    item.remove();
    return out;
  });
}

describe('breakpoints', () => {
  const WIDE = { tts: 2, shell: 2, sideDir: 'column', lab: 'block', grow: 'block', bal: 'grid', chip: 'block', two: 2, pad: '24px', vrow: [4, 'grid'], itemCols: 3, dlOwnRow: false, copyOwnLine: false };
  const table = [
    [1440, WIDE],
    [981, WIDE],
    [980, { ...WIDE, tts: 1 }],
    [761, { ...WIDE, tts: 1 }],
    [760, { tts: 1, shell: 1, sideDir: 'row', sideScroll: 'auto', navWrap: 'nowrap', lab: 'none', grow: 'none', bal: 'none', chip: 'none', two: 1, pad: '16px', vrow: [3, 'none'], itemCols: 2, dlOwnRow: true, copyOwnLine: true }],
    [390, { tts: 1, shell: 1, sideDir: 'row', sideScroll: 'auto', navWrap: 'nowrap', lab: 'none', grow: 'none', bal: 'none', chip: 'none', two: 1, pad: '16px', vrow: [3, 'none'], itemCols: 2, dlOwnRow: true, copyOwnLine: true }],
  ];
  test('columns, sidebar, balance box, chip, rows and footer at each width', async () => {
    for (const [width, want] of table) {
      const s = await bench.open({ key: true, viewport: { width, height: 900 } });
      const got = await layout(s.page);
      for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k], v, `${width}px ${k}`);
      await s.close();
    }
  });
});

describe('look', () => {
  test('hidden wins over every display rule; an empty status line keeps its height', async () => {
    const s = await bench.open({ key: true });
    const got = await s.page.evaluate(() => {
      $('bal').hidden = true;
      $('v3tags').hidden = true;
      return [getComputedStyle($('bal')).display, getComputedStyle($('v3tags')).display, $('msg').textContent, $('msg').getBoundingClientRect().height];
    });
    assert.deepEqual(got, ['none', 'none', '', 18]);
    await s.close();
  });

  test('the text area resizes only vertically and never below 190 px', async () => {
    const s = await bench.open({ key: true });
    const got = await s.page.evaluate(() => {
      const t = $('txt');
      t.style.height = '50px';
      return [getComputedStyle(t).resize, t.getBoundingClientRect().height];
    });
    assert.deepEqual(got, ['vertical', 190]);
    await s.close();
  });

  test('long names end in an ellipsis on one line; the dialog line breaks anywhere', async () => {
    const s = await bench.open({ key: true });
    const long = 'Sehr langer Stimmenname '.repeat(12);
    const got = await s.page.evaluate((n) => {
      $('curName').textContent = n;
      const cn = getComputedStyle($('curName'));
      confirmCost({ what: 'x'.repeat(300) });
      const w = document.querySelector('.cwhat');
      const out = [cn.textOverflow, cn.whiteSpace, $('curName').getBoundingClientRect().height < 30, getComputedStyle(w).wordBreak, w.scrollWidth <= w.clientWidth];
      document.querySelector('.cno').click();
      return out;
    }, long);
    assert.deepEqual(got, ['ellipsis', 'nowrap', true, 'break-all', true]);
    await s.close();
  });
});

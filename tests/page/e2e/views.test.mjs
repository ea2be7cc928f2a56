// View switching: one view and one sidebar button at a time, playback stopped on
// every switch, the way back from the voice browser, the history loaded once.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startBench, visibleView } from './bench/index.mjs';

const VIEWS = ['tts', 'sts', 'voices', 'design', 'clone', 'history', 'keys'];
let bench;
let s;
before(async () => {
  bench = await startBench();
  s = await bench.open({ key: true });
  // A real player on a 30 s silent WAV, on a button that stays visible in every view.
  await s.page.evaluate(() => {
    const url = URL.createObjectURL(wavFromPCM(new Uint8Array(8000 * 30 * 2), 8000, 1));
    const b = document.createElement('button');
    b.id = 'benchPlay';
    b.className = 'play';
    b.style.cssText = 'position:fixed;right:8px;bottom:8px;z-index:5';
    document.body.append(b);
    player(b, () => url);
  });
});
after(async () => { await s?.close(); await bench?.close(); });

const state = () => s.page.evaluate(() => ({
  on: [...document.querySelectorAll('.side .nav.on')].map((b) => b.dataset.v),
  VIEW,
  BACK,
  playing: !!stopCur,
}));

describe('view switch', () => {
  test('every switch shows one view, marks its button and stops playback', async () => {
    for (const v of [...VIEWS.slice(1), 'tts', 'keys', 'tts']) {
      await s.page.click('#benchPlay');
      await s.page.waitForFunction(() => $('benchPlay').classList.contains('on'));
      await s.page.waitForTimeout(100);
      assert.equal((await state()).playing, true, `${v}: playing before the switch`);
      await s.page.click(`.side .nav[data-v=${v}]`);
      const st = await state();
      assert.equal(await visibleView(s.page), v);
      assert.deepEqual([st.on, st.VIEW, st.playing], [[v], v, false], v);
      assert.equal(await s.page.evaluate(() => $('benchPlay').classList.contains('on')), false, `${v}: player stopped`);
    }
  });

  test('the speech view takes the text area into focus', async () => {
    await s.page.click('.side .nav[data-v=clone]');
    await s.page.click('.side .nav[data-v=tts]');
    await s.page.waitForFunction(() => document.activeElement === $('txt'));
  });

  test('the voice browser returns to the speech or conversion view it was opened from', async () => {
    // path of views from the speech view, with BACK at "tts", then BACK
    const table = [
      [['sts', 'voices'], 'sts'],
      [['tts', 'voices'], 'tts'],
      [['sts', 'design', 'voices'], 'tts'],
      [['sts', 'voices', 'voices'], 'sts'],
      [['sts', 'voices', 'history', 'clone', 'voices'], 'sts'],
    ];
    for (const [path, back] of table) {
      for (const v of ['tts', 'voices', 'tts', ...path]) await s.page.evaluate((x) => showView(x), v);
      assert.equal((await state()).BACK, back, path.join('>'));
    }
  });

  test('the history loads the first time its view opens, and only then', async () => {
    const h = await bench.open({ key: true });
    await h.page.waitForTimeout(300);
    assert.equal(h.el.calls('GET /v1/history').length, 0);
    for (const v of ['history', 'tts', 'history', 'keys', 'history']) await h.page.click(`.side .nav[data-v=${v}]`);
    await h.page.waitForTimeout(300);
    assert.equal(h.el.calls('GET /v1/history').length, 1);
    await h.close();
  });
});

// The page's one player: second play stops the first, the end resets, resuming,
// failing and empty sources, a press while loading, and the view switch.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { addRow, dragData, fetchAudio, openStudio, startBench } from './results-bench.mjs';

let bench, s;
before(async () => {
  bench = await startBench();
  s = await openStudio(bench);
  await fetchAudio(s, 'a', 'wav_48000', 'Der erste Satz ist lang genug, um eine Weile zu spielen, auch im Test.');
  await fetchAudio(s, 'b', 'mp3_44100_128', 'Kurz');
  await addRow(s, 'a', { text: 'Erste' });
  await addRow(s, 'b', { text: 'Zweite' });
});
after(async () => { await s?.close(); await bench?.close(); });
beforeEach(() => s.page.evaluate(() => { showView('tts'); }));

const ICON_PLAY = 'M3 1.5v9l7.5-4.5z';
const row = (title) => s.page.locator('#res > .item', { hasText: title });
// The look of a row's play button, and whether the page's playback slot is taken.
const look = (title) => s.page.evaluate((title) => {
  const b = rowByTitle(title).querySelector('.play');
  return { cls: b.className, label: b.getAttribute('aria-label'), icon: b.innerHTML.includes('<path') ? 'play' : 'pause', slot: stopCur !== null };
}, title);

// The audio element a row plays, found by its object URL in the drag data.
async function audioOf(title) {
  const { url } = await dragData(s.page, title);
  return s.page.evaluate((url) => {
    const a = __audios.find((x) => x.src === url);
    return a ? { t: a.currentTime, paused: a.paused, ended: a.ended, n: __audios.filter((x) => x.src === url).length } : null;
  }, url);
}

test('pressing plays, a second player stops the first, which resumes where it stopped', async () => {
  assert.ok((await s.page.locator('#res .play').first().innerHTML()).includes(ICON_PLAY));
  await row('Erste').locator('.play').click();
  await s.page.waitForFunction(() => __audios.some((a) => a.currentTime > 0.3));
  let first = await look('Erste');
  assert.deepEqual([first.cls, first.label, first.icon, first.slot], ['play on', 'Pause', 'pause', true]);

  await row('Zweite').locator('.play').click();
  first = await look('Erste');
  assert.deepEqual([first.cls, first.label, first.icon], ['play', 'Abspielen', 'play']);
  const stoppedAt = await audioOf('Erste');
  assert.ok(stoppedAt.paused && stoppedAt.t > 0.3);
  assert.equal((await look('Zweite')).cls, 'play on');
  assert.equal(await s.page.evaluate(() => __audios.filter((a) => !a.paused).length), 1);

  await row('Erste').locator('.play').click();
  const resumed = await audioOf('Erste');
  assert.ok(!resumed.paused && resumed.t >= stoppedAt.t, `resumed at ${resumed.t}, stopped at ${stoppedAt.t}`);
  assert.equal(resumed.n, 1, 'the row loads its audio once');
  assert.equal((await look('Zweite')).cls, 'play');
});

test('the end of the audio resets button, position and waveform; the next press starts over', async () => {
  await row('Zweite').locator('.play').click();
  await s.page.waitForFunction(() => document.querySelectorAll('#res .play.on').length === 0);
  const end = await audioOf('Zweite');
  assert.equal(end.t, 0);
  const info = await s.page.evaluate(() => rowInfo(rowByTitle('Zweite')));
  assert.equal(info.play.label, 'Abspielen');
  assert.equal(info.played, 0, 'all bars light again');
  assert.equal(await s.page.evaluate(() => stopCur), null);
  await row('Zweite').locator('.play').click();
  const again = await audioOf('Zweite');
  assert.ok(!again.paused && again.t < 0.2);
});

test('every view switch stops playback', async () => {
  for (const v of ['tts', 'sts', 'voices', 'design', 'clone', 'history', 'keys']) {
    await s.page.evaluate(() => showView('tts'));
    await row('Erste').locator('.play').click();
    await s.page.waitForFunction(() => stopCur !== null && __audios.some((a) => !a.paused));
    await s.page.evaluate((v) => showView(v), v);
    const after = await s.page.evaluate(() => [stopCur, document.querySelectorAll('.play.on').length, __audios.filter((a) => !a.paused).length]);
    assert.deepEqual(after, [null, 0, 0], v);
  }
  await s.page.evaluate(() => showView('tts'));
});

// A button in the page driven by `player`, whose source is scripted per test.
function scripted(kind) {
  return s.page.evaluate((kind) => {
    const btn = document.createElement('button');
    btn.className = 'play';
    btn.setAttribute('aria-label', 'Hörprobe');
    document.body.append(btn);
    const url = URL.createObjectURL(__t.a);
    window.__asks = 0;
    window.__release = null;
    const sources = {
      fails: async () => { __asks++; throw new Error('kaputt'); },
      nothing: async () => { __asks++; return undefined; },
      slow: () => { __asks++; return new Promise((ok) => { window.__release = () => ok(url); }); },
    };
    window.__btn = btn;
    window.__pl = player(btn, sources[kind]);
    return btn.getAttribute('aria-label');
  }, kind);
}
const btnState = () => s.page.evaluate(() => ({ cls: __btn.className, label: __btn.getAttribute('aria-label'), asks: __asks, slot: stopCur !== null, held: !!__pl.audio() }));

test('a failing or empty source leaves the button idle, stops the one before, asks again next time', async () => {
  for (const kind of ['fails', 'nothing']) {
    assert.equal(await scripted(kind), 'Hörprobe');
    await row('Erste').locator('.play').click();
    await s.page.evaluate(() => __btn.click());
    await s.page.waitForFunction(() => !__btn.classList.contains('ld'));
    assert.deepEqual(await btnState(), { cls: 'play', label: 'Hörprobe', asks: 1, slot: false, held: false }, kind);
    assert.equal((await look('Erste')).cls, 'play', `${kind}: the first player stopped`);
    await s.page.evaluate(() => __btn.click());
    await s.page.waitForFunction(() => __asks === 2);
  }
});

test('presses while loading ask once and never leave a stray element playing', async () => {
  await scripted('slow');
  await s.page.evaluate(() => __btn.click());
  assert.equal((await btnState()).cls, 'play ld');
  await s.page.evaluate(() => __btn.click()); // a second press while loading
  await s.page.evaluate(() => __release());
  await s.page.waitForFunction(() => __btn.classList.contains('on'));
  assert.deepEqual(await btnState(), { cls: 'play on', label: 'Pause', asks: 1, slot: true, held: true });

  // Loading, then another player starts: the late source must not start playing.
  await s.page.evaluate(() => { __pl.stop(); __pl.set(null); });
  await s.page.evaluate(() => __btn.click());
  await row('Zweite').locator('.play').click();
  await s.page.evaluate(() => __release());
  await s.page.waitForTimeout(200);
  const st = await btnState();
  assert.deepEqual([st.cls, st.held], ['play', true]);
  assert.equal(await s.page.evaluate(() => __pl.audio().paused), true);
  assert.equal((await look('Zweite')).cls, 'play on');
  assert.equal(await s.page.evaluate(() => __audios.filter((a) => !a.paused).length), 1);

  // Loading, then the player is told to forget its audio: the late source is dropped.
  await s.page.evaluate(() => { __pl.stop(); __pl.set(null); __asks = 0; });
  await s.page.evaluate(() => __btn.click());
  await s.page.evaluate(() => { __pl.stop(); __pl.set(null); __release(); });
  await s.page.waitForTimeout(100);
  assert.deepEqual(await btnState(), { cls: 'play', label: 'Abspielen', asks: 1, slot: false, held: false });
  await s.page.evaluate(() => __btn.click());
  await s.page.waitForFunction(() => __asks === 2);
});

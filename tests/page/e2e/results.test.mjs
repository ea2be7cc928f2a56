// Result rows made from real service audio: structure, facts, waveform, plain text,
// numbering across both lists, undecodable audio and seeking on the waveform.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { addRow, fetchAudio, keep, openStudio, rowAt, startBench } from './results-bench.mjs';

let bench, s;
before(async () => {
  bench = await startBench();
  s = await openStudio(bench);
});
after(async () => { await s?.close(); await bench?.close(); });

const SHAPE = { cls: 'item', draggable: true, shape: ['button.play', 'div.mid', 'div.dl'], mid: ['b', 'canvas', 'span'], canvasHidden: 'true' };

test('rows from the service\'s MP3, WAV and PCM: facts, buttons, drawn waveform, newest first', async () => {
  await fetchAudio(s, 'mp3', 'mp3_44100_128', 'Guten Morgen allerseits');
  await fetchAudio(s, 'wav', 'wav_48000', 'Hallo');
  await fetchAudio(s, 'pcm', 'pcm_22050', 'Hallo du');
  await s.page.evaluate(async () => { __t.pcmWav = wavFromPCM(await __t.pcm.arrayBuffer(), 22050, 1); });
  assert.equal(await s.page.evaluate(() => $('res').querySelector('.empty').hidden), false);

  const mp3 = await addRow(s, 'mp3', { text: 'Guten Morgen allerseits', note: 'MP3 128 kbit/s' });
  const wav = await addRow(s, 'wav', { text: 'Hallo', voice: 'Anna', model: 'Flash v2.5', note: 'WAV 48 kHz' });
  const pcm = await addRow(s, 'pcmWav', { text: 'Hallo du', voice: 'Anna', model: 'Flash v2.5', note: 'WAV 22,05 kHz' });

  const secs = await s.page.evaluate(() => Promise.all([__t.mp3, __t.wav, __t.pcmWav]
    .map(async (b) => resultSecs(await decode(b)))));
  assert.deepEqual(secs.slice(1), ['0,3 s', '0,3 s']);
  const table = [
    [mp3, 'Guten Morgen allerseits', `Erzähler · Multilingual v2 · ${secs[0]} · MP3 128 kbit/s`, ['btn:button:MP3', 'btn:button:WAV']],
    [wav, 'Hallo', 'Anna · Flash v2.5 · 0,3 s · WAV 48 kHz', ['btn:button:WAV']],
    [pcm, 'Hallo du', 'Anna · Flash v2.5 · 0,3 s · WAV 22,05 kHz', ['btn:button:WAV']],
  ];
  for (const [row, title, facts, buttons] of table) {
    for (const [k, v] of Object.entries(SHAPE)) assert.deepEqual(row[k], v, k);
    assert.equal(row.title, title);
    assert.equal(row.facts, facts);
    assert.deepEqual(row.buttons, buttons);
    assert.equal(row.play.label, 'Abspielen');
    assert.ok(row.ink > 500, `waveform drawn for ${title}`);
    assert.equal(row.played, 0, 'nothing played yet');
  }
  assert.deepEqual(await s.page.evaluate(() => [...$('res').querySelectorAll('.item b')].map((b) => b.textContent)),
    ['Hallo du', 'Hallo', 'Guten Morgen allerseits']);
  assert.equal(await s.page.evaluate(() => $('res').querySelector('.empty').hidden), true);
});

test('title and facts stay plain text; long titles are cut at 90', async () => {
  await keep(s, 'junk', () => new Blob([new Uint8Array(64).fill(7)], { type: 'audio/mpeg' }));
  const hostile = '<img src=x onerror="window.__owned=1"> & "Zitat" ' + 'x'.repeat(80);
  const row = await addRow(s, 'junk', { text: hostile, voice: '<b>Böse</b>', model: '<i>M</i>', note: '<u>n</u>' });
  assert.equal(row.title, hostile.slice(0, 90) + ' …');
  assert.equal(row.facts, '<b>Böse</b> · <i>M</i> · <u>n</u>');
  assert.deepEqual(await s.page.evaluate(() => [document.querySelectorAll('#res .item img, #res .item u').length, window.__owned]), [0, undefined]);
  const exact = await addRow(s, 'junk', { text: 'y'.repeat(90) });
  assert.equal(exact.title, 'y'.repeat(90));
});

test('undecodable audio: no waveform, no duration, buttons as for any row', async () => {
  const row = await addRow(s, 'junk', { text: 'Kaputt', note: 'MP3 128 kbit/s' });
  assert.equal(row.facts, 'Erzähler · Multilingual v2 · MP3 128 kbit/s');
  assert.equal(row.ink, 0);
  assert.deepEqual(row.buttons, ['btn:button:MP3', 'btn:button:WAV']);
});

test('a click on the waveform of audio that fails ends at once, however often, and seeks nothing', async () => {
  await keep(s, 'broken', () => new Blob([new Uint8Array(64).fill(7)], { type: 'audio/mpeg' }));
  const r = await s.page.evaluate(async () => {
    const url = URL.createObjectURL(window.__t.broken);
    const cv = document.querySelector('#res canvas');
    let shown = 0;
    const pl = player(document.createElement('button'), async () => url);
    const click = () => Promise.race([seekRow({ clientX: 10 }, cv, pl, () => { shown++; }).then(() => 'ends'),
      new Promise((ok) => setTimeout(() => ok('hangs'), 2000))]);
    const first = await click();
    const a = pl.audio();
    if (!a.error) await new Promise((ok) => a.addEventListener('error', ok, { once: true }));
    return { first, later: [await click(), await click()], failed: !!a.error, shown };
  });
  assert.deepEqual(r, { first: 'ends', later: ['ends', 'ends'], failed: true, shown: 0 });
});

test('rows of both lists share one counter; the speech-to-speech list gets its own rows', async () => {
  await fetchAudio(s, 'mp3b', 'mp3_44100_128', 'Zweiter Test');
  const before = await s.page.evaluate(() => counter);
  await addRow(s, 'mp3b', { text: 'aufnahme', host: 'sres' });
  await addRow(s, 'mp3b', { text: 'Zweiter Test' });
  assert.equal(await s.page.evaluate(() => counter), before + 2);
  const dl = await s.page.evaluate(() => ({
    sts: $('sres').querySelectorAll('.item').length,
    empty: $('sres').querySelector('.empty').hidden,
  }));
  assert.deepEqual(dl, { sts: 1, empty: true });
});

test('the waveform redraws when its row changes width', async () => {
  await fetchAudio(s, 'w1', 'wav_48000', 'Breite');
  await addRow(s, 'w1', { text: 'Breite' });
  const before = await rowAt(s, 'res', 0);
  await s.page.evaluate(() => { $('res').style.width = '400px'; });
  await s.page.waitForFunction((w) => document.querySelector('#res > .item canvas').width !== w, before.canvasWidth);
  const after = await rowAt(s, 'res', 0);
  assert.ok(after.canvasWidth < before.canvasWidth);
  assert.ok(after.ink > 300);
  await s.page.evaluate(() => { $('res').style.width = ''; });
});

test('a click on the waveform seeks; a paused row stays paused there', async () => {
  await fetchAudio(s, 'long', 'wav_48000', 'Ein etwas längerer Satz, damit die Aufnahme mehr als eine Sekunde dauert.');
  await addRow(s, 'long', { text: 'Seek' });
  const row = s.page.locator('#res > .item').first();
  const cv = row.locator('canvas');
  const box = await cv.boundingBox();
  const audio = () => s.page.evaluate(() => {
    const a = __audios.at(-1);
    return { t: a.currentTime, d: a.duration, paused: a.paused };
  });
  const made = await s.page.evaluate(() => __audios.length);

  // An idle row: the click starts playback near three quarters.
  await cv.click({ position: { x: box.width * 0.75, y: box.height / 2 } });
  await s.page.waitForFunction(() => document.querySelector('#res > .item .play').classList.contains('on'));
  // Playback starts before the length is known; the seek follows once it is.
  await s.page.waitForFunction(() => __audios.at(-1).duration > 0 && __audios.at(-1).currentTime >= __audios.at(-1).duration * 0.74);
  let a = await audio();
  assert.equal(await s.page.evaluate(() => __audios.length), made + 1);
  assert.ok(a.t >= a.d * 0.74 && !a.paused, `playing from ${a.t} of ${a.d}`);

  // Paused, then a click at a quarter: stays paused there, bars up to there lit.
  await row.locator('.play').click();
  await cv.click({ position: { x: box.width * 0.25, y: box.height / 2 } });
  a = await audio();
  assert.ok(a.paused && Math.abs(a.t - a.d * 0.25) < 0.05, `paused at ${a.t} of ${a.d}`);
  const info = await rowAt(s, 'res', 0);
  assert.equal(info.play.cls, 'play');
  assert.ok(info.played > 0 && info.played < info.ink / 2, `lit ${info.played} of ${info.ink}`);
  assert.equal(await s.page.evaluate(() => __audios.length), made + 1, 'one element per row');
});

test('a row lets go of the decoded samples once its waveform is drawn', async () => {
  await fetchAudio(s, 'gcWav', 'wav_48000', 'Speicher');
  await fetchAudio(s, 'gcMp3', 'mp3_44100_128', 'Speicher');
  await s.page.evaluate(async () => {
    const real = decode;
    window.__weak = [];
    window.decode = async (b) => { const ab = await real(b); __weak.push(new WeakRef(ab)); return ab; };
    const given = await real(__t.gcWav);
    __weak.push(new WeakRef(given));
    await addResult({ blob: __t.gcWav, ab: given }, 'Speicher mitgegeben', 'Anna', 'M');
    await addResult({ blob: __t.gcMp3 }, 'Speicher dekodiert', 'Anna', 'M');
  });
  const cdp = await s.page.context().newCDPSession(s.page);
  await s.page.waitForTimeout(50);
  await cdp.send('HeapProfiler.collectGarbage');
  const left = await s.page.evaluate(() => __weak.map((w) => w.deref() !== undefined));
  assert.deepEqual(left, [false, false]);
  assert.ok((await rowAt(s, 'res', 0)).ink > 300, 'the waveform still draws from its peaks');
});

// Saving result rows as downloads, the WAV of an MP3 row, the 60 s life of a saved
// object URL on Playwright's clock, and the drag-out data.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { addRow, dragData, fetchAudio, keep, openStudio, startBench } from './results-bench.mjs';

let bench, s;
before(async () => {
  bench = await startBench();
  s = await openStudio(bench);
  await fetchAudio(s, 'mp3', 'mp3_44100_128', 'Willkommen zu unserem neuen Produktvideo heute');
  await fetchAudio(s, 'wav', 'wav_48000', 'Hallo');
});
after(async () => { await s?.close(); await bench?.close(); });

const rowOf = (page, title) => page.locator('#res > .item', { hasText: title });
const bytesIn = (page, name) => page.evaluate(async (n) => [...new Uint8Array(await __t[n].arrayBuffer())], name);

async function save(page, title, label) {
  const [dl] = await Promise.all([page.waitForEvent('download'), rowOf(page, title).getByRole('button', { name: label, exact: true }).click()]);
  return { name: dl.suggestedFilename(), bytes: readFileSync(await dl.path()) };
}

test('an MP3 row saves its MP3 and a 24-bit WAV made once; a WAV row saves itself', async () => {
  await s.page.evaluate(() => { counter = 0; });
  await addRow(s, 'mp3', { text: 'Willkommen zu unserem neuen Produktvideo heute', voice: 'Erzähler' });
  await addRow(s, 'wav', { text: 'Hallo', voice: 'Anna' });
  await s.page.evaluate(() => {
    const real = decode;
    window.__decodes = 0;
    window.decode = (b) => { __decodes++; return real(b); };
  });
  const base = 'Sonnelo_Erzahler_Willkommen_zu_unserem_neuen_Prod_01';

  const mp3 = await save(s.page, 'Willkommen', 'MP3');
  assert.equal(mp3.name, base + '.mp3');
  assert.deepEqual([...mp3.bytes], await bytesIn(s.page, 'mp3'));

  const wav1 = await save(s.page, 'Willkommen', 'WAV');
  const wav2 = await save(s.page, 'Willkommen', 'WAV');
  assert.equal(wav1.name, base + '.wav');
  assert.equal(await s.page.evaluate(() => __decodes), 1, 'the WAV is made once');
  assert.ok(wav1.bytes.equals(wav2.bytes));
  const rate = await s.page.evaluate(() => ac().sampleRate);
  const h = wav1.bytes, data = h.readUInt32LE(40);
  assert.deepEqual([h.toString('latin1', 0, 4), h.readUInt16LE(22), h.readUInt32LE(24), h.readUInt16LE(34)], ['RIFF', 1, rate, 24]);
  assert.equal(h.length, 44 + data + (data & 1), 'an odd data chunk is padded');
  assert.equal(h.readUInt32LE(4), h.length - 8);

  const own = await save(s.page, 'Hallo', 'WAV');
  assert.equal(own.name, 'Sonnelo_Anna_Hallo_02.wav');
  assert.deepEqual([...own.bytes], await bytesIn(s.page, 'wav'));
});

test('drag-out carries the result itself under the row\'s name', async () => {
  await s.page.evaluate(() => { counter = 98; });
  await addRow(s, 'mp3', { text: 'Ziehen bitte', voice: 'Erzähler' });
  await addRow(s, 'wav', { text: 'Noch eins', voice: 'Anna' });
  await save(s.page, 'Ziehen bitte', 'WAV'); // the made WAV must not replace the dragged MP3

  const mp3 = await dragData(s.page, 'Ziehen bitte');
  const wav = await dragData(s.page, 'Noch eins');
  assert.deepEqual([mp3.type, mp3.name], ['audio/mpeg', 'Sonnelo_Erzahler_Ziehen_bitte_99.mp3']);
  assert.deepEqual([wav.type, wav.name], ['audio/wav', 'Sonnelo_Anna_Noch_eins_100.wav']);
  const fetched = await s.page.evaluate(async (u) => [...new Uint8Array(await (await fetch(u)).arrayBuffer())], mp3.url);
  assert.deepEqual(fetched, await bytesIn(s.page, 'mp3'));
  assert.match(wav.url, /^blob:/);
});

test('in the desktop window the drag names the row\'s file only once the host has all of it', async () => {
  // The host's side stands in: its file is complete when the test says so, or fails.
  await s.page.evaluate(() => {
    window.__staged = [];
    window.__fwBridge = { dragOutFile: (slot, name, blob) => new Promise((done, fail) => __staged.push({ slot, name, blob, done, fail })) };
    counter = 40;
  });
  const uriList = (title) => s.page.evaluate((title) => {
    const dt = new DataTransfer();
    rowByTitle(title).dispatchEvent(new DragEvent('dragstart', { dataTransfer: dt, bubbles: true }));
    return [dt.getData('text/uri-list'), dt.getData('DownloadURL').split(':')[1]];
  }, title);
  try {
    await addRow(s, 'mp3', { text: 'Datei bitte' });
    await addRow(s, 'wav', { text: 'Geht schief' });
    const staged = await s.page.evaluate(() => __staged.map((f) => [f.slot, f.name, f.blob === __t.mp3 || f.blob === __t.wav]));
    assert.deepEqual(staged, [['row41', 'Sonnelo_Erzahler_Datei_bitte_41.mp3', true], ['row42', 'Sonnelo_Erzahler_Geht_schief_42.wav', true]]);
    assert.deepEqual(await uriList('Datei bitte'), ['', 'Sonnelo_Erzahler_Datei_bitte_41.mp3'], 'nothing offered while it is written');
    await s.page.evaluate(() => { __staged[0].done('file:///daten/41/Sonnelo_Erzahler_Datei_bitte_41.mp3'); __staged[1].fail(new Error('voll')); });
    assert.deepEqual(await uriList('Datei bitte'), ['file:///daten/41/Sonnelo_Erzahler_Datei_bitte_41.mp3', 'Sonnelo_Erzahler_Datei_bitte_41.mp3']);
    assert.deepEqual(await uriList('Geht schief'), ['', 'Sonnelo_Erzahler_Geht_schief_42.wav'], 'a failed file leaves the download drag');
  } finally {
    await s.page.evaluate(() => { delete window.__fwBridge; });
  }
});

test('an undecodable MP3 still saves as MP3; its WAV fails with a message and saves nothing', async () => {
  await keep(s, 'junk', () => new Blob([new Uint8Array(100).fill(3)], { type: 'audio/mpeg' }));
  await addRow(s, 'junk', { text: 'Kaputt' });
  const mp3 = await save(s.page, 'Kaputt', 'MP3');
  assert.equal(mp3.bytes.length, 100);
  let downloads = 0;
  s.page.on('download', () => downloads++);
  await rowOf(s.page, 'Kaputt').getByRole('button', { name: 'WAV', exact: true }).click();
  await s.page.waitForFunction(() => $('msg').classList.contains('err'));
  assert.match(await s.page.textContent('#msg'), /^WAV konnte nicht erstellt werden: ./);
  assert.equal(downloads, 0);
});

test('a saved file\'s object URL lives 60 seconds on the page clock', async () => {
  const c = await openStudio(bench, { clock: true });
  try {
    await fetchAudio(c, 'mp3', 'mp3_44100_128', 'Uhr');
    await c.page.clock.pauseAt(await c.page.evaluate(() => Date.now() + 1000));
    await c.page.evaluate(() => {
      window.__made = [];
      window.__revoked = [];
      const make = URL.createObjectURL, revoke = URL.revokeObjectURL;
      URL.createObjectURL = (b) => { const u = make(b); __made.push(u); return u; };
      URL.revokeObjectURL = (u) => { __revoked.push(u); revoke(u); };
    });
    await addRow(c, 'mp3', { text: 'Uhr' });
    const rowUrl = await c.page.evaluate(() => __made.at(-1));
    await save(c.page, 'Uhr', 'MP3');
    const saved = await c.page.evaluate(() => __made.at(-1));
    assert.notEqual(saved, rowUrl);
    await c.page.clock.runFor(59_999);
    assert.deepEqual(await c.page.evaluate(() => __revoked), []);
    await c.page.clock.runFor(1);
    assert.deepEqual(await c.page.evaluate(() => __revoked), [saved]);
    const gone = await c.page.evaluate(async (u) => fetch(u).then(() => 'ok', () => 'gone'), saved);
    assert.equal(gone, 'gone');
    const rowStill = await c.page.evaluate(async (u) => fetch(u).then(() => 'ok', () => 'gone'), rowUrl);
    assert.equal(rowStill, 'ok', 'the row keeps its own address');
    assert.equal(await c.page.evaluate(() => document.querySelectorAll('a[download]').length), 0);
  } finally {
    await c.close();
  }
});

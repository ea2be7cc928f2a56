// Speech-to-speech end to end against the fake service: taking a recording through the
// chooser and by drop, its length and cost, the checks before a run, the upload and
// the result row.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  ANNA, FakeElevenLabs, FakeExchange, answerCost, msgOf, openTool, partsOf, results, startBench, subCalls, until, untilDone,
  wavFile,
} from './voice-tools-helpers.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

// An account without own voices, so that no voice is chosen for the user.
const noVoices = () => new FakeElevenLabs({ voices: [] });
const open = (opts = {}) => openTool(bench, 'sts', { fx: new FakeExchange({ rate: 0.86 }), ...opts });
const line = (s) => s.page.evaluate(() => ({ info: $('sInfo').textContent, cost: $('sCost').textContent }));
const stsCalls = (s) => s.el.calls('POST /v1/speech-to-speech');

// Chooses a file through the chooser and waits until its length has been measured.
async function choose(s, file) {
  await s.page.setInputFiles('#sFile', file);
  await s.page.waitForFunction(() => !/gemessen/.test($('sInfo').textContent));
}

test('a chosen recording: size, length, cost estimate by length', async () => {
  const s = await open();
  assert.equal((await line(s)).cost, 'Kosten: Aufnahme wählen');
  const cases = [
    ['take.wav', 90, 'take.wav · 1,4 MB · 1:30 min', 'Kosten: ca. 0,23 € · ≈ 1.500 Credits (Schätzung nach Länge)'],
    ['a.wav', 61, 'a.wav · 0,9 MB · 1:01 min', 'Kosten: ca. 0,16 € · ≈ 1.017 Credits (Schätzung nach Länge)'],
    ['b.wav', 59.6, 'b.wav · 0,9 MB · 1:00 min', 'Kosten: ca. 0,16 € · ≈ 994 Credits (Schätzung nach Länge)'],
    ['c.wav', 7.4, 'c.wav · 0,1 MB · 0:07 min', 'Kosten: ca. 0,019 € · ≈ 124 Credits (Schätzung nach Länge)'],
  ];
  for (const [name, secs, info, cost] of cases) {
    await choose(s, wavFile(name, secs));
    assert.deepEqual(await line(s), { info, cost }, name);
  }
  await s.page.setInputFiles('#sFile', { name: 'kaputt.mp3', mimeType: 'audio/mpeg', buffer: Buffer.alloc(4096, 7) });
  await s.page.waitForFunction(() => /unbekannt/.test($('sInfo').textContent));
  assert.deepEqual(await line(s), { info: 'kaputt.mp3 · Länge unbekannt', cost: 'Kosten: Aufnahme wählen' });
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('ways in: a drop takes the first file, the chooser takes the same file twice', async () => {
  const s = await open();
  const drop = await s.page.evaluate(() => __drop('sDrop', [__wav('gesprochen.wav', 2), __wav('zweite.wav', 3)]));
  assert.deepEqual(drop, { enter: true, over: true, marked: true, drop: true, after: false });
  await s.page.waitForFunction(() => /min$/.test($('sInfo').textContent));
  assert.equal(await s.page.evaluate(() => [SFILE.name, SDUR].join()), 'gesprochen.wav,2');

  // A chooser that kept its value would not announce the same file a second time.
  const same = wavFile('nochmal.wav', 4);
  await choose(s, same);
  assert.equal(await s.page.evaluate(() => $('sFile').value), '', 'the chooser is cleared after a choice');
  await s.page.evaluate(() => __drop('sDrop', [__wav('dazwischen.wav', 1)]));
  await s.page.waitForFunction(() => SFILE.name === 'dazwischen.wav' && SDUR === 1);
  await choose(s, same);
  assert.deepEqual((await line(s)).info, 'nochmal.wav · 0,1 MB · 0:04 min');

  // Enter and Space open the chooser; a click on the zone does too.
  for (const how of [() => s.page.focus('#sDrop').then(() => s.page.keyboard.press('Enter')),
    () => s.page.focus('#sDrop').then(() => s.page.keyboard.press(' ')), () => s.page.click('#sDrop')]) {
    const [chooser] = await Promise.all([s.page.waitForEvent('filechooser'), how()]);
    assert.equal(chooser.isMultiple(), false);
    await chooser.setFiles(wavFile('per-taste.wav', 1));
    await s.page.waitForFunction(() => SFILE.name === 'per-taste.wav' && SDUR === 1);
    await s.page.evaluate(() => setSFile(__wav('weg.wav', 1)));
  }
  await s.close();
});

test('a late length of an earlier recording leaves the later one\'s line and cost alone', async () => {
  const s = await open();
  // The first recording's media element hands its events over only when told to.
  await s.page.evaluate(() => {
    window.__held = [];
    const make = document.createElement.bind(document);
    document.createElement = (tag) => {
      const n = make(tag);
      if (tag !== 'audio') return n;
      document.createElement = make;
      const add = n.addEventListener.bind(n);
      n.addEventListener = (type, fn) => add(type, (e) => window.__held.push(() => fn(e)));
      return n;
    };
    setSFile(__wav('erste.wav', 30));
    setSFile(__wav('zweite.wav', 90));
  });
  await s.page.waitForFunction(() => /min$/.test($('sInfo').textContent) && __held.length > 0);
  await s.page.evaluate(() => { for (const f of __held) f(); });
  assert.deepEqual(await line(s), {
    info: 'zweite.wav · 1,4 MB · 1:30 min',
    cost: 'Kosten: ca. 0,23 € · ≈ 1.500 Credits (Schätzung nach Länge)',
  });
  assert.equal(await s.page.evaluate(() => SDUR), 90);
  await s.close();
});

test('checks before a run, in order: recording, voice, size, models', async (t) => {
  await t.test('no recording, even without a voice', async () => {
    const s = await open({ voice: null, el: noVoices() });
    await s.page.click('#sGo');
    assert.deepEqual(await msgOf(s.page, 'smsg'), { text: 'Bitte zuerst eine Aufnahme wählen.', cls: 'msg err' });
    assert.equal(await s.page.evaluate(() => VIEW), 'sts');
    await s.close();
  });
  await t.test('no voice: the voices view opens and returns here after a choice', async () => {
    const s = await open({ voice: null, el: noVoices() });
    await s.page.evaluate(() => setSFile(__wav('x.wav', 1)));
    await s.page.click('#sGo');
    assert.deepEqual(await msgOf(s.page, 'smsg'), { text: 'Bitte zuerst eine Stimme wählen.', cls: 'msg err' });
    assert.deepEqual(await s.page.evaluate(() => [VIEW, BACK]), ['voices', 'sts']);
    await s.close();
  });
  await t.test('one byte above 50 MiB: refused, nothing sent', async () => {
    const s = await open();
    await s.page.evaluate(() => __drop('sDrop', [new File([new Uint8Array(52428801)], 'gross.wav', { type: 'audio/wav' })]));
    await s.page.click('#sGo');
    assert.deepEqual(await msgOf(s.page, 'smsg'), { text: 'Die Datei ist größer als 50 MB. Bitte kürzen oder als MP3/M4A exportieren.', cls: 'msg err' });
    assert.equal(await s.page.$('.cmodal'), null);
    assert.equal(stsCalls(s).length, 0);
    await s.close();
  });
  await t.test('the model list not filled yet: refused with a sentence', async () => {
    const s = await open({ voice: ANNA });
    await s.page.evaluate(() => { $('sModel').replaceChildren(); setSFile(__wav('x.wav', 1)); });
    await s.page.click('#sGo');
    assert.deepEqual(await msgOf(s.page, 'smsg'), { text: 'Die Modelle werden noch geladen. Bitte gleich noch einmal versuchen.', cls: 'msg err' });
    assert.equal(await s.page.$('.cmodal'), null);
    await s.close();
  });
});

test('exactly 50 MiB, built in the page, is sent whole; an unknown length asks with no price', async () => {
  const s = await open();
  await s.page.evaluate(() => setSFile(new File([new Uint8Array(52428800)], 'genau.wav', { type: 'audio/wav' })));
  await s.page.waitForFunction(() => /unbekannt/.test($('sInfo').textContent));
  await s.page.click('#sGo');
  const seen = await answerCost(s.page);
  assert.deepEqual([seen.amount, seen.note, seen.extra], ['Preis unbekannt', 'Der Preis konnte gerade nicht berechnet werden.', 'Schätzung nach Länge der Aufnahme.']);
  await untilDone(s.page, 'sGo', 'smsg');
  const [call] = stsCalls(s);
  assert.deepEqual(partsOf(call)[0], ['audio', { filename: 'genau.wav', type: 'audio/wav', size: 52428800 }]);
  assert.deepEqual(await msgOf(s.page, 'smsg'), { text: '✓ Fertig', cls: 'msg ok' });
  await s.close();
});

test('a run: dialog, the upload\'s fields in order, a WAV made of the MP3, the row in its own list', async () => {
  const s = await open({ storage: { 'snl-seed': '42' } });
  await s.page.evaluate(() => {
    $('sModel').value = 'eleven_english_sts_v2';
    $('sModel').dispatchEvent(new Event('change'));
    $('sNoise').checked = true;
    setVals({ stab: 0.3, sim: 0.8, style: 0.1, speed: 1.1, boost: false, stab3: '1' });
  });
  await choose(s, wavFile('interview.take2.m4a', 2, 'audio/wav'));
  const before = subCalls(s);
  await s.page.click('#sGo');
  const seen = await answerCost(s.page);
  assert.equal(seen.what, 'interview.take2.m4a → Anna · Eleven English v2 (STS) · WAV');
  assert.match(seen.amount, /^ca\. 0,0\d\d €$/);
  await untilDone(s.page, 'sGo', 'smsg');
  assert.deepEqual(await msgOf(s.page, 'smsg'), { text: '✓ Fertig', cls: 'msg ok' });

  const calls = stsCalls(s);
  assert.equal(calls.length, 1, 'the creator tier is offered MP3 192 first for WAV, and the fake takes it');
  assert.equal(calls[0].path, '/v1/speech-to-speech/vAnnaDe01');
  assert.equal(calls[0].query.output_format, 'mp3_44100_192');
  assert.deepEqual(partsOf(calls[0]), [
    ['audio', { filename: 'interview.take2.m4a', type: 'audio/wav', size: 2 * 16000 + 44 }],
    ['model_id', 'eleven_english_sts_v2'],
    ['voice_settings', '{"stability":0.3,"similarity_boost":0.8,"style":0.1,"use_speaker_boost":false}'],
    ['remove_background_noise', 'true'],
    ['seed', '42'],
  ]);
  assert.match(calls[0].headers['content-type'], /^multipart\/form-data; boundary=/);

  const [res] = await results(s);
  assert.equal(res.note, 'WAV (aus MP3 192 kbit/s)');
  assert.deepEqual([res.wav?.bits, res.type], [24, 'audio/wav']);
  assert.ok(res.ab, 'the decoded buffer goes with the record');
  assert.deepEqual(res.args.slice(0, 3), ['interview.take2', 'Anna', 'Eleven English v2 (STS)']);
  const row = await s.page.evaluate(() => ({
    title: $('sres').querySelector('.item b').textContent,
    empty: $('sres').querySelector('.empty').hidden,
    inSpeech: $('res').querySelectorAll('.item').length,
  }));
  assert.deepEqual(row, { title: 'interview.take2', empty: true, inSpeech: 0 });
  assert.equal(await s.page.evaluate(() => localStorage.getItem('snl-smodel')), 'eleven_english_sts_v2');
  await until(() => subCalls(s) > before);
  assert.equal(await s.page.evaluate(() => SFILE.name), 'interview.take2.m4a', 'the recording stays chosen');
  await s.close();
});

test('an MP3 run without seed or noise removal; a refused run and a service failure', async () => {
  const s = await open({ storage: { 'snl-fmt': 'mp3' } });
  await choose(s, wavFile('kurz.wav', 1));
  await s.page.click('#sGo');
  assert.match((await answerCost(s.page)).what, / · MP3$/);
  await untilDone(s.page, 'sGo', 'smsg');
  const parts = partsOf(stsCalls(s)[0]);
  assert.deepEqual(parts.map(([n]) => n), ['audio', 'model_id', 'voice_settings', 'remove_background_noise']);
  assert.deepEqual(parts.slice(1, 2).concat(parts.slice(3)), [['model_id', 'eleven_multilingual_sts_v2'], ['remove_background_noise', 'false']]);
  const [res] = await results(s);
  assert.deepEqual([res.type, res.note, res.ab], ['audio/mpeg', 'MP3 192 kbit/s', null]);

  let before = subCalls(s);
  await s.page.click('#sGo');
  await answerCost(s.page, false);
  await s.page.waitForTimeout(200);
  assert.deepEqual([stsCalls(s).length, subCalls(s)], [1, before], 'a declined dialog sends nothing');

  s.el.fail('POST /v1/speech-to-speech', '500-message', 1);
  before = subCalls(s);
  await s.page.click('#sGo');
  await answerCost(s.page);
  await untilDone(s.page, 'sGo', 'smsg');
  assert.deepEqual(await msgOf(s.page, 'smsg'), { text: 'ElevenLabs meldet: Something went wrong on our side.', cls: 'msg err' });
  assert.equal(await s.page.evaluate(() => $('sres').querySelectorAll('.item').length), 1, 'no row for the failed run');
  await until(() => subCalls(s) > before);
  await s.close();
});

test('the voice card follows the chosen voice', async () => {
  const s = await open({ voice: null, el: noVoices() });
  const card = () => s.page.evaluate(() => [$('sAv').textContent, $('sName').textContent, $('sMeta').textContent]);
  assert.deepEqual(await card(), ['?', 'Keine Stimme gewählt', 'Bitte eine Stimme auswählen']);
  await s.page.evaluate(() => setVoice({ voice_id: 'v1', name: 'Karl Otto', labels: {}, category: '' }, true));
  assert.deepEqual(await card(), ['KO', 'Karl Otto', 'Deine Stimme']);
  await s.page.evaluate(() => setVoice({ voice_id: 'v2', name: 'Anna', labels: { gender: 'female', language: 'de' }, category: 'premade' }, true));
  assert.deepEqual(await card(), ['A', 'Anna', 'Weiblich · Deutsch · ElevenLabs']);
  await s.close();
});

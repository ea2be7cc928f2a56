// Text-to-speech runs end to end against the fake service: checks, confirmation,
// chunk requests, the three ways of joining, failures and the balance refresh.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { FakeElevenLabs, msgOf, until } from './bench/index.mjs';
import { ANNA, BERND, openSpeech, results, runAndConfirm, sentences, sha, smallModel, startBench, subCalls, ttsCalls } from './speech-helpers.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const msg = (s) => msgOf(s.page, 'msg');

test('checks before a run: empty text, no voice, too little credit, a declined dialog', async (t) => {
  await t.test('white space only', async () => {
    const s = await openSpeech(bench, { text: '  \n ' });
    await s.page.click('#go');
    assert.deepEqual(await msg(s), { text: 'Bitte zuerst einen Text eintippen.', cls: 'msg err' });
    assert.equal(await s.page.evaluate(() => document.activeElement.id), 'txt');
    assert.equal(await s.page.$('.cmodal'), null);
    await s.close();
  });
  await t.test('no voice chosen', async () => {
    // An account without voices of its own, so that none is chosen for the user.
    const s = await openSpeech(bench, { voice: null, text: 'Hallo.', el: new FakeElevenLabs({ voices: [] }) });
    await s.page.click('#go');
    assert.deepEqual(await msg(s), { text: 'Bitte zuerst eine Stimme wählen.', cls: 'msg err' });
    assert.equal(await s.page.evaluate(() => VIEW), 'voices');
    await s.close();
  });
  await t.test('more credits than left: no dialog, no request', async () => {
    const s = await openSpeech(bench, { text: 'x'.repeat(1200), limit: 2000, count: 1000 });
    await s.page.click('#go');
    assert.deepEqual(await msg(s), { text: 'Dafür reicht dein Guthaben nicht: 1.200 Credits nötig, 1.000 übrig.', cls: 'msg err' });
    assert.equal(await s.page.$('.cmodal'), null);
    assert.equal(ttsCalls(s.el).length, 0);
    await s.close();
  });
  await t.test('exactly the balance passes; declining changes nothing', async () => {
    const s = await openSpeech(bench, { text: 'x'.repeat(1000), limit: 2000, count: 1000 });
    await s.page.evaluate(() => say($('msg'), 'vorher'));
    const before = subCalls(s);
    await s.page.click('#go');
    await s.page.click('.cmodal .cno');
    assert.deepEqual(await msg(s), { text: 'vorher', cls: 'msg' });
    assert.equal(await s.page.evaluate(() => $('go').disabled || busy), false);
    await s.page.waitForTimeout(200);
    assert.equal(subCalls(s), before, 'no balance refresh after a declined dialog');
    assert.equal(ttsCalls(s.el).length, 0);
    await s.close();
  });
});

test('a run of three chunks: dialog line, status per chunk, neighbour texts, one row', async () => {
  const text = sentences(3);
  const s = await openSpeech(bench, { text, models: [smallModel('eleven_multilingual_v2', 40)], storage: { 'snl-seed': ' 42 ', 'snl-norm': 'off' } });
  const before = subCalls(s);
  const what = await runAndConfirm(s);
  assert.equal(what, `Anna · eleven_multilingual_v2 · ${text.length} Zeichen · 3 Stücke · WAV`);
  const msgs = await s.page.evaluate(() => window.__msgs);
  assert.deepEqual(msgs.filter((m) => m.includes('Stück')), ['Voiceover wird erzeugt … Stück 1 von 3', 'Voiceover wird erzeugt … Stück 2 von 3', 'Voiceover wird erzeugt … Stück 3 von 3']);
  assert.deepEqual(await msg(s), { text: '✓ Fertig', cls: 'msg ok' });
  const calls = ttsCalls(s.el);
  const base = ['text', 'model_id', 'voice_settings'];
  assert.deepEqual(calls.map((c) => c.keys), [
    [...base, 'next_text', 'apply_text_normalization', 'seed'],
    [...base, 'previous_text', 'next_text', 'apply_text_normalization', 'seed'],
    [...base, 'previous_text', 'apply_text_normalization', 'seed'],
  ], 'no language_code for Multilingual v2');
  assert.deepEqual(calls.map((c) => c.json.text), ['Das ist der Satz Nummer 1 hier.', 'Das ist der Satz Nummer 2 hier.', 'Das ist der Satz Nummer 3 hier.']);
  assert.equal(calls[1].json.previous_text, calls[0].json.text);
  assert.equal(calls[1].json.next_text, calls[2].json.text);
  assert.deepEqual([calls[0].json.seed, calls[0].json.apply_text_normalization], [42, 'off']);
  assert.equal((await results(s)).length, 1);
  await until(() => subCalls(s) > before);
  await s.close();
});

test('a v3 run: no neighbour text, two voice settings, the chosen language', async () => {
  const s = await openSpeech(bench, { text: sentences(2), models: [smallModel('eleven_v3', 40)], storage: { 'snl-lang': 'de' } });
  await runAndConfirm(s);
  const calls = ttsCalls(s.el);
  assert.deepEqual(calls.map((c) => c.keys), Array(2).fill(['text', 'model_id', 'voice_settings', 'language_code']));
  assert.deepEqual(Object.keys(calls[0].json.voice_settings), ['stability', 'similarity_boost']);
  assert.equal(calls[0].json.language_code, 'de');
  await s.close();
});

test('joining: one part as the service sent it', async (t) => {
  await t.test('a WAV part byte for byte', async () => {
    const s = await openSpeech(bench, { text: 'Hallo Welt.', tier: 'pro' });
    await runAndConfirm(s);
    const [call] = ttsCalls(s.el);
    const [r] = await results(s);
    assert.equal(call.format, 'wav_48000');
    assert.deepEqual([r.type, r.size, r.hash, r.note], ['audio/wav', call.body.length, sha(call.body), 'WAV 48 kHz']);
    await s.close();
  });
  await t.test('raw PCM after a refused WAV becomes a 16-bit mono WAV', async () => {
    const s = await openSpeech(bench, { text: 'Hallo Welt.', tier: 'pro', storage: { 'snl-q-wav': 'wav_44100' } });
    s.el.refused.add('wav_44100');
    await runAndConfirm(s);
    const calls = ttsCalls(s.el);
    assert.deepEqual(calls.map((c) => [c.format, c.status]), [['wav_44100', 403], ['pcm_44100', 200]]);
    const [r] = await results(s);
    assert.deepEqual([r.note, r.wav], ['WAV 44,1 kHz', { ch: 1, rate: 44100, bits: 16, len: calls[1].body.length }]);
    await s.close();
  });
  await t.test('an MP3 answer in a WAV run becomes a 24-bit WAV at the MP3\'s rate', async () => {
    const s = await openSpeech(bench, { text: 'Hallo Welt.', tier: 'creator' });
    await runAndConfirm(s);
    const [call] = ttsCalls(s.el);
    const [r] = await results(s);
    assert.equal(call.format, 'mp3_44100_192');
    assert.equal(r.note, 'WAV (aus MP3 192 kbit/s)');
    assert.deepEqual([r.wav.rate, r.wav.bits, r.wav.ch], [44100, 24, 1]);
    assert.equal(r.ab.rate, 44100);
    assert.equal(r.wav.len, r.ab.length * 3);
    await s.close();
  });
});

test('joining: an all-MP3 run back to back, without decoding', async () => {
  const s = await openSpeech(bench, { text: sentences(3), models: [smallModel('eleven_flash_v2_5', 40)], storage: { 'snl-fmt': 'mp3' } });
  await runAndConfirm(s);
  const calls = ttsCalls(s.el);
  assert.equal(calls.length, 3);
  const [r] = await results(s);
  const joined = Buffer.concat(calls.map((c) => c.body));
  assert.deepEqual([r.type, r.size, r.hash, r.note, r.ab], ['audio/mpeg', joined.length, sha(joined), 'MP3 192 kbit/s', null]);
  await s.close();
});

test('joining: a WAV run of two parts is one 24-bit WAV at the note\'s rate with 120 ms between', async () => {
  for (const [q, rate, note] of [['wav_22050', 22050, 'WAV 22,05 kHz'], ['wav_48000', 48000, 'WAV 48 kHz']]) {
    const s = await openSpeech(bench, { text: sentences(2), tier: 'pro', models: [smallModel('eleven_flash_v2_5', 40)], storage: { 'snl-q-wav': q } });
    await runAndConfirm(s);
    const calls = ttsCalls(s.el);
    const frames = calls.map((c) => (c.body.length - 44) / 2);
    const gap = Math.round(rate * 0.12);
    const [r] = await results(s);
    assert.equal(r.note, note);
    assert.deepEqual(r.wav, { ch: 1, rate, bits: 24, len: (frames[0] + gap + frames[1]) * 3 }, q);
    // The 24-bit mono frames a … a + g of the WAV's data are silent, the frames around them not.
    const quiet = await s.page.evaluate(async ([a, g]) => {
      const d = new Uint8Array(await window.__results[0].res.blob.arrayBuffer()).subarray(44);
      const frames = (from, to) => d.subarray(from * 3, to * 3);
      return { gap: frames(a, a + g).every((x) => x === 0), before: frames(a - 200, a).some((x) => x !== 0), after: frames(a + g, a + g + 200).some((x) => x !== 0) };
    }, [frames[0], gap]);
    assert.deepEqual(quiet, { gap: true, before: true, after: true }, q);
    await s.close();
  }
});

test('a failing later chunk: the error, an incomplete row of the paid parts, go enabled, balance refreshed', async (t) => {
  const cases = [
    [2, 'Das erste von 3 Stücken steht', 'MP3 192 kbit/s · unvollständig: 1 von 3 Stücken'],
    [3, 'Die ersten 2 von 3 Stücken stehen', 'MP3 192 kbit/s · unvollständig: 2 von 3 Stücken'],
  ];
  for (const [bad, kept, note] of cases) {
    await t.test(`chunk ${bad} fails`, async () => {
      const s = await openSpeech(bench, { text: sentences(3), models: [smallModel('eleven_flash_v2_5', 40)], storage: { 'snl-fmt': 'mp3' } });
      let n = 0;
      s.el.fail((r) => r.path.startsWith('/v1/text-to-speech') && ++n === bad, '500-message');
      const before = subCalls(s);
      await runAndConfirm(s);
      const calls = ttsCalls(s.el);
      assert.equal(calls.length, bad, 'no request after the failure');
      assert.deepEqual(await msg(s), { text: `ElevenLabs meldet: Something went wrong on our side. ${kept} als unvollständiges Voiceover in der Liste.`, cls: 'msg err' });
      const [r] = await results(s);
      assert.equal(r.note, note);
      assert.equal(r.hash, sha(Buffer.concat(calls.slice(0, bad - 1).map((c) => c.body))), 'the paid parts back to back');
      assert.ok((await s.page.textContent('#res .item')).includes(note));
      assert.equal(await s.page.evaluate(() => $('go').disabled), false);
      await until(() => subCalls(s) > before);
      await s.close();
    });
  }
});

// A part the decoder cannot read: a WAV header over noise, or MP3 bytes that are none.
const BAD = { wav: { status: 200, body: 'RIFF' + 'x'.repeat(400), type: 'audio/wav' }, mp3: { status: 200, body: 'x'.repeat(400), type: 'audio/mpeg' } };

test('all chunks arrived but the join fails: what can be kept becomes an incomplete row', async (t) => {
  await t.test('a WAV run keeps the parts that decode', async () => {
    const s = await openSpeech(bench, { text: sentences(3), tier: 'pro', models: [smallModel('eleven_flash_v2_5', 40)], storage: { 'snl-q-wav': 'wav_48000' } });
    let n = 0;
    s.el.fail((r) => r.path.startsWith('/v1/text-to-speech') && ++n === 2, BAD.wav);
    await runAndConfirm(s);
    const calls = ttsCalls(s.el);
    assert.equal(calls.length, 3);
    const m = await msg(s);
    assert.equal(m.cls, 'msg err');
    assert.match(m.text, / 2 von 3 Stücken stehen als unvollständiges Voiceover in der Liste\.$/);
    const [r] = await results(s);
    assert.equal(r.note, 'WAV 48 kHz · unvollständig: 2 von 3 Stücken');
    const frames = (c) => (c.body.length - 44) / 2;
    assert.deepEqual(r.ab, { rate: 48000, length: frames(calls[0]) + 5760 + frames(calls[2]), ch: 1 });
    assert.equal(r.wav.bits, 24);
    await s.close();
  });
  await t.test('a WAV run of MP3 parts keeps them all back to back as MP3', async () => {
    const s = await openSpeech(bench, { text: sentences(2), tier: 'creator', models: [smallModel('eleven_flash_v2_5', 40)], storage: { 'snl-q-wav': 'mp3_44100_192' } });
    let n = 0;
    s.el.fail((r) => r.path.startsWith('/v1/text-to-speech') && ++n === 2, BAD.mp3);
    await runAndConfirm(s);
    const calls = ttsCalls(s.el);
    assert.deepEqual(calls.map((c) => c.format), ['mp3_44100_192', 'mp3_44100_192']);
    assert.match((await msg(s)).text, / Alle 2 Stücke stehen als unvollständiges Voiceover im MP3-Format in der Liste\.$/);
    const [r] = await results(s);
    assert.equal(r.note, 'MP3 192 kbit/s · unvollständig: MP3 statt WAV');
    assert.equal(r.type, 'audio/mpeg');
    assert.equal(r.hash, sha(Buffer.concat(calls.map((c) => Buffer.from(c.body)))));
    await s.close();
  });
});

test('a failing first chunk adds no row', async () => {
  const s = await openSpeech(bench, { text: sentences(3), models: [smallModel('eleven_flash_v2_5', 40)] });
  s.el.fail('POST /v1/text-to-speech', '402');
  await runAndConfirm(s);
  assert.deepEqual(await msg(s), { text: 'Nicht genug Guthaben im ElevenLabs-Konto.', cls: 'msg err' });
  assert.equal(ttsCalls(s.el).length, 1, 'a 402 is no format refusal');
  assert.equal((await results(s)).length, 0);
  await s.close();
});

test('a run keeps the voice, model and settings of its start', async () => {
  const models = [smallModel('eleven_flash_v2_5', 40), smallModel('eleven_turbo_v2_5', 40)];
  const s = await openSpeech(bench, { text: sentences(3), models, storage: { 'snl-model': 'eleven_flash_v2_5' } });
  s.el.delay = 250;
  await s.page.click('#go');
  await s.page.click('.cmodal .cyes');
  await s.page.waitForFunction(() => /Stück 1 von 3/.test($('msg').textContent));
  await s.page.evaluate((v) => {
    $('model').value = 'eleven_turbo_v2_5';
    $('model').dispatchEvent(new Event('change'));
    setVoice(v, true);
    $('sim').value = 0.1;
    $('seed').value = '99';
    segSet('fmt', 'mp3');
  }, BERND);
  await s.page.waitForFunction(() => !$('go').disabled, null, { timeout: 20000 });
  const calls = ttsCalls(s.el);
  assert.deepEqual(calls.map((c) => [c.voice, c.json.model_id, c.json.voice_settings.similarity_boost, c.json.seed]), Array(3).fill([ANNA.voice_id, 'eleven_flash_v2_5', 0.75, undefined]));
  const [r] = await results(s);
  assert.deepEqual(r.args.slice(1), ['Anna', 'eleven_flash_v2_5']);
  assert.equal(r.type, 'audio/wav');
  await s.close();
});

test('Ctrl+Enter starts a run, and does nothing while one goes on', async () => {
  const s = await openSpeech(bench, { text: sentences(2), models: [smallModel('eleven_flash_v2_5', 40)] });
  s.el.delay = 200;
  await s.page.focus('#txt');
  await s.page.keyboard.press('Control+Enter');
  await s.page.click('.cmodal .cyes');
  await s.page.waitForFunction(() => busy);
  await s.page.focus('#txt');
  await s.page.keyboard.press('Control+Enter');
  await s.page.keyboard.press('Meta+Enter');
  assert.equal(await s.page.$('.cmodal'), null);
  assert.equal(await s.page.evaluate(() => $('txt').value.includes('\n')), false, 'the key\'s default action is suppressed');
  await s.page.waitForFunction(() => !busy, null, { timeout: 20000 });
  assert.equal(ttsCalls(s.el).length, 2);
  await s.close();
});

test('Ctrl+Enter twice before the dialog takes the focus opens one dialog and makes one run', async () => {
  const s = await openSpeech(bench, { text: sentences(2), models: [smallModel('eleven_flash_v2_5', 40)] });
  await s.page.focus('#txt');
  await s.page.evaluate(() => {
    const press = () => $('txt').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true, cancelable: true }));
    press();
    press();
  });
  assert.equal(await s.page.locator('.cmodal').count(), 1);
  await s.page.click('.cmodal .cyes');
  await s.page.waitForFunction(() => !busy && /✓ Fertig/.test($('msg').textContent), null, { timeout: 20000 });
  assert.equal(await s.page.locator('.cmodal').count(), 0);
  assert.equal(ttsCalls(s.el).length, 2, 'two chunks of one run');
  await s.close();
});

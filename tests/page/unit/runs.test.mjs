// The pieces of a run that need no browser: the seed rule, request bodies and the
// format note.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { plain } from './page-scope.mjs';
import { speechPage } from './speech-page.mjs';
import { FakeContext, bufferOf } from './audio-fakes.mjs';

test('seedVal: 1 to 10 digits, capped', () => {
  const { scope, $ } = speechPage();
  const cases = [[' 42 ', 42], ['007', 7], ['9999999999', 4294967295], ['4294967295', 4294967295], ['0', 0],
    ['12345678901', null], ['-1', null], ['1.5', null], ['', null], ['1e3', null], ['٤٢', null], ['4 2', null]];
  for (const [text, want] of cases) {
    $('seed').value = text;
    assert.equal(scope.seedVal('seed'), want, JSON.stringify(text));
  }
  assert.equal(scope.seedVal('nowhere'), null);
});

const VALS = { stab: 0.4, sim: 0.8, style: 0.1, speed: 1.05, boost: false, stab3: '1' };
const settings = (model_id, more = {}) => ({ model: { model_id }, vals: VALS, lang: 'de', norm: 'auto', seed: null, ...more });

// The bodies of a run of n chunks as the run builds them.
function bodies(scope, list, s) {
  return list.map((t, i) => plain(scope.bodyFor(t, list[i - 1], list[i + 1], s)));
}

test('bodyFor: fields and their order for 1, 2 and 3 chunks', () => {
  const { scope } = speechPage();
  const full = ['text', 'model_id', 'voice_settings', 'previous_text', 'next_text', 'language_code', 'apply_text_normalization', 'seed'];
  const keys = (b) => Object.keys(b);
  const cases = [
    ['other model, 1 chunk', 'eleven_flash_v2_5', ['A'], [['text', 'model_id', 'voice_settings', 'language_code']]],
    ['other model, 2 chunks', 'eleven_flash_v2_5', ['A', 'B'], [
      ['text', 'model_id', 'voice_settings', 'next_text', 'language_code'],
      ['text', 'model_id', 'voice_settings', 'previous_text', 'language_code']]],
    ['other model, 3 chunks', 'eleven_flash_v2_5', ['A', 'B', 'C'], [
      ['text', 'model_id', 'voice_settings', 'next_text', 'language_code'],
      ['text', 'model_id', 'voice_settings', 'previous_text', 'next_text', 'language_code'],
      ['text', 'model_id', 'voice_settings', 'previous_text', 'language_code']]],
    ['v3, 3 chunks', 'eleven_v3', ['A', 'B', 'C'], Array(3).fill(['text', 'model_id', 'voice_settings', 'language_code'])],
    ['v4, 2 chunks', 'eleven_v4', ['A', 'B'], Array(2).fill(['text', 'model_id', 'voice_settings', 'language_code'])],
    ['multilingual v2: no language', 'eleven_multilingual_v2', ['A'], [['text', 'model_id', 'voice_settings']]],
  ];
  for (const [name, id, list, want] of cases) assert.deepEqual(bodies(scope, list, settings(id)).map(keys), want, name);
  const all = scope.bodyFor('B', 'A', 'C', settings('eleven_turbo_v2_5', { norm: 'off', seed: 42 }));
  assert.deepEqual(Object.keys(all), full);
  assert.deepEqual(plain(all), { text: 'B', model_id: 'eleven_turbo_v2_5',
    voice_settings: { stability: 0.4, similarity_boost: 0.8, style: 0.1, use_speaker_boost: false, speed: 1.05 },
    previous_text: 'A', next_text: 'C', language_code: 'de', apply_text_normalization: 'off', seed: 42 });
  assert.deepEqual(Object.entries(scope.bodyFor('A', null, null, settings('eleven_v3')).voice_settings), [['stability', 1], ['similarity_boost', 0.8]]);
  assert.equal(scope.bodyFor('A', null, null, settings('eleven_v3', { vals: { ...VALS, stab3: null } })).voice_settings.stability, 0.5);
  assert.equal(scope.bodyFor('A', null, null, settings('eleven_v3', { lang: '' })).language_code, undefined);
  assert.equal(scope.bodyFor('A', null, null, settings('eleven_v3', { norm: 'on', seed: 0 })).seed, 0);
});

test('bodyFor: neighbour text is 400 code units and never half a character', () => {
  const { scope } = speechPage();
  const s = settings('eleven_flash_v2_5');
  const E = '😀'.repeat(300);
  // [previous chunk, next chunk, length of previous_text, length of next_text]
  const cases = [
    ['plain text', 'A' + 'x'.repeat(500), 'y'.repeat(500) + 'Z', 400, 400],
    ['shorter than 400', 'kurz', 'auch kurz', 4, 9],
    ['pairs on even places', E, E, 400, 400],
    ['a pair across both cuts', E + 'x', 'x' + E, 399, 399],
  ];
  for (const [name, prev, next, lp, ln] of cases) {
    const b = scope.bodyFor('mitte', prev, next, s);
    assert.deepEqual([b.previous_text.length, b.next_text.length], [lp, ln], name);
    assert.ok(prev.endsWith(b.previous_text) && next.startsWith(b.next_text), name);
    assert.ok(b.previous_text.isWellFormed() && b.next_text.isWellFormed(), name);
  }
});

test('noteFor: the format note', () => {
  const { scope } = speechPage();
  const cases = [['mp3_44100_192', 'wav', 'WAV (aus MP3 192 kbit/s)'], ['wav_48000', 'wav', 'WAV 48 kHz'],
    ['pcm_44100', 'wav', 'WAV 44,1 kHz'], ['wav_22050', 'wav', 'WAV 22,05 kHz'], ['pcm_16000', 'wav', 'WAV 16 kHz'],
    ['mp3_44100_128', 'mp3', 'MP3 128 kbit/s'], ['mp3_22050_32', 'mp3', 'MP3 32 kbit/s']];
  for (const [f, want, note] of cases) assert.equal(scope.noteFor(f, want), note, f);
});

test('keptSentence: how much of a broken run stands in the list, in German by number', () => {
  const { scope } = speechPage();
  const tail = ' als unvollständiges Voiceover in der Liste.';
  const cases = [
    [1, 3, true, false, 'Das erste von 3 Stücken steht' + tail],
    [2, 3, true, false, 'Die ersten 2 von 3 Stücken stehen' + tail],
    [1, 3, false, false, 'Eines von 3 Stücken steht' + tail],
    [2, 3, false, false, '2 von 3 Stücken stehen' + tail],
    [3, 3, true, true, 'Alle 3 Stücke stehen als unvollständiges Voiceover im MP3-Format in der Liste.'],
    [1, 1, true, true, 'Das Stück steht als unvollständiges Voiceover im MP3-Format in der Liste.'],
    [1, 2, true, true, 'Das erste von 2 Stücken steht als unvollständiges Voiceover im MP3-Format in der Liste.'],
  ];
  for (const [k, n, first, mp3, want] of cases) assert.equal(scope.keptSentence(k, n, first, mp3), want, `${k} of ${n}`);
});

// Parts as the service hands them; one whose bytes read "bad" does not decode.
const wavPart = (t) => ({ wav: new Blob([t], { type: 'audio/wav' }), fmt: 'wav_24000' });
const mp3Part = (t) => ({ mp3: new Blob([t], { type: 'audio/mpeg' }), fmt: 'mp3_44100_192' });

test('joinPaid: what of the paid parts is kept when a run cannot finish', async () => {
  const { scope } = speechPage({ window: { AudioContext: FakeContext } });
  scope.decode = async (blob, rate) => {
    if ((await blob.text()) === 'bad') throw new Error('Die Audiodaten konnten nicht gelesen werden.');
    return bufferOf(rate, [0.5, 0.5]);
  };
  const cases = [
    ['a later chunk failed: the parts so far', [wavPart('a'), wavPart('b')], 'wav', 3, { kept: 2, type: 'audio/wav', frames: 4 + 2880 }],
    ['a later chunk failed and a part is bad: MP3 back to back', [mp3Part('a'), mp3Part('bad')], 'wav', 3, { kept: 2, type: 'audio/mpeg', bytes: 'abad' }],
    ['a bad part among all: the parts that decode', [wavPart('a'), wavPart('bad'), wavPart('c')], 'wav', 3, { kept: 2, type: 'audio/wav', frames: 4 + 2880 }],
    ['too big as WAV: MP3 parts back to back', [mp3Part('a'), mp3Part('b')], 'wav', 2, { kept: 2, type: 'audio/mpeg', bytes: 'ab' }],
    ['too big as WAV, every part decodes: nothing smaller to keep', [wavPart('a'), wavPart('b')], 'wav', 2, null],
    ['no part decodes', [wavPart('bad'), wavPart('bad')], 'wav', 2, null],
  ];
  for (const [name, parts, want, n, expect] of cases) {
    const got = await scope.joinPaid(parts, want, n);
    if (!expect) {
      assert.equal(got, null, name);
      continue;
    }
    const seen = { kept: got.kept, type: got.res.blob.type };
    if (expect.frames) seen.frames = got.res.ab.length;
    if (expect.bytes) seen.bytes = await got.res.blob.text();
    assert.deepEqual(seen, expect, name);
  }
});

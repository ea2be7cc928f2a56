// Output formats: candidates by tier, what counts as a refusal, the negotiation and
// the set of refused formats, and reading the service's answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { evalIn, plain } from './page-scope.mjs';
import { speechPage } from './speech-page.mjs';
import { bytesOf, header as wavHeader } from './audio-fakes.mjs';
import { failureAnswer } from '../../fakes/http.mjs';

const TIERS = { 0: 'free', 1: 'starter', 2: 'creator', 3: 'pro', 4: 'scale', 5: 'business', 6: 'enterprise' };

function page() {
  const SUB = { tier: 'creator', left: null };
  const keys = [{ id: 'k1', p: 'elevenlabs', key: 'sk_a' }];
  const p = speechPage({ SUB, KS: { of: () => keys } });
  return { ...p, SUB, keys, FMT_BAD: evalIn(p.scope, 'FMT_BAD') };
}

test('fmtTries: candidates by tier rank', () => {
  const { scope, SUB } = page();
  const wide = ['wav_48000', 'pcm_48000', 'wav_44100', 'pcm_44100', 'wav_32000', 'pcm_32000', 'wav_24000', 'pcm_24000', 'mp3_44100_192', 'mp3_44100_128'];
  const cases = [
    [[0, 1], 'wav', 'wav_32000', ['wav_32000', 'pcm_32000', 'wav_24000', 'pcm_24000', 'mp3_44100_128']],
    [[0, 1], 'mp3', 'mp3_44100_128', ['mp3_44100_128', 'mp3_44100_64']],
    [[2], 'wav', 'mp3_44100_192', ['mp3_44100_192', 'wav_32000', 'pcm_32000', 'wav_24000', 'pcm_24000', 'mp3_44100_128']],
    [[2], 'mp3', 'mp3_44100_192', ['mp3_44100_192', 'mp3_44100_128', 'mp3_44100_64']],
    [[3, 4, 5, 6], 'wav', 'wav_48000', wide],
    [[3, 4, 5, 6], 'wav', 'wav_22050', ['wav_22050', 'pcm_22050', ...wide]],
    [[3, 4, 5, 6], 'mp3', 'mp3_44100_192', ['mp3_44100_192', 'mp3_44100_128', 'mp3_44100_64']],
    [[3], 'wav', '', ['pcm_48000', 'wav_48000', ...wide.slice(2)]],
    [[0], 'mp3', 'mp3_22050_32', ['mp3_22050_32', 'mp3_44100_128', 'mp3_44100_64']],
  ];
  for (const [ranks, want, pref, list] of cases) {
    for (const r of ranks) {
      SUB.tier = TIERS[r];
      assert.deepEqual(plain(scope.fmtTries(want, pref)), list, `${SUB.tier} ${want} ${pref}`);
    }
  }
  SUB.tier = 'mystery';
  assert.deepEqual(plain(scope.fmtTries('mp3', 'mp3_44100_192')), ['mp3_44100_192', 'mp3_44100_128', 'mp3_44100_64'], 'unknown tiers rank as creator');
});

const fail = (status, raw) => Object.assign(new Error('ElevenLabs meldet: ' + raw), { status, raw });

// The fake service's refusal of a format, as the client reads its text.
const fakeRefusal = (f) => {
  const a = failureAnswer('format', { query: { output_format: f } });
  return fail(a.status, JSON.parse(a.body).detail.message);
};

test('fmtErrIs: only a client refusal that names the output format', () => {
  const cases = [
    ['403 format not on the tier', fail(403, 'The output format wav_48000 is not available on your subscription tier. Please upgrade.'), true],
    ['the fake service\'s refusal', fakeRefusal('pcm_44100'), true],
    ['400 with "output"', fail(400, 'Invalid output requested'), true],
    ['403 status code only', fail(403, 'output_format_not_allowed'), true],
    ['422 validation of the format', fail(422, 'value is not a valid enumeration member; permitted: mp3_44100_128, pcm_16000'), true],
    ['a codec and the plan', fail(403, 'pcm at 44.1 kHz needs the Pro plan'), true],
    ['a format name only', fail(400, 'ulaw_8000 is not supported here'), true],
    ['opus', fail(400, 'opus_48000_64 requires an upgrade'), true],
    ['bit rate', fail(403, '192 kbps is not available on your tier'), true],
    ['sample rate', fail(400, 'Unsupported sample rate for this model'), true],
    ['plan words only: a voice', fail(403, 'This voice is not available on your subscription, please upgrade'), false],
    ['plan words only: a feature', fail(403, 'Your subscription does not include instant voice cloning. Please upgrade.'), false],
    ['plan words only: a model', fail(400, 'Upgrade your plan to use this model. Not allowed on the free tier.'), false],
    ['400 with "subscription"', fail(400, 'Your subscription does not allow this'), false],
    ['a codec inside another word', fail(400, 'Invalid waveform in the uploaded sample'), false],
    ['402 never', fail(402, 'Upgrade your plan to get more credits'), false],
    ['429 speaks of the subscription', fail(429, 'Your subscription allows at most 5 concurrent requests'), false],
    ['401 key', fail(401, 'Invalid API key'), false],
    ['500 with "format"', fail(500, 'Internal error while encoding the output format'), false],
    ['404 voice', fail(404, 'A voice with this id was not found.'), false],
    ['a word inside another word', fail(400, 'Missing information in the explanation field'), false],
    ['network failure', new TypeError('Failed to fetch'), false],
    ['nothing', null, false],
  ];
  for (const [name, e, want] of cases) assert.equal(page().scope.fmtErrIs(e), want, name);
});

// A request function that refuses the formats in `refuse` and answers the others.
function service(refuse, other = {}) {
  const asked = [];
  const call = async (f) => {
    asked.push(f);
    if (other[f]) throw other[f];
    if (refuse.includes(f)) throw fail(403, `The output format ${f} is not available on your subscription tier.`);
    return new Response(f.startsWith('mp3') ? 'ID3mp3' : 'RIFFwav');
  };
  return { asked, call };
}

test('withFormats: walks the candidates on refusals and remembers them', async () => {
  const { scope, FMT_BAD } = page();
  const s = service(['mp3_44100_192', 'wav_32000']);
  const r = await scope.withFormats('wav', 'mp3_44100_192', s.call);
  assert.deepEqual(s.asked, ['mp3_44100_192', 'wav_32000', 'pcm_32000']);
  assert.equal(r.fmt, 'pcm_32000');
  assert.deepEqual([...FMT_BAD].sort(), ['mp3_44100_192', 'wav_32000']);
  // The refused formats are skipped by every later call, speech-to-speech included.
  const again = service([]);
  await scope.withFormats('mp3', 'mp3_44100_192', again.call);
  assert.deepEqual(again.asked, ['mp3_44100_128']);
});

test('withFormats: any other failure ends the attempt at once and marks nothing', async (t) => {
  for (const [name, e] of [['402', fail(402, 'Payment required')], ['429', fail(429, 'Too many requests for your subscription')],
    ['network', new TypeError('Failed to fetch')], ['500', fail(500, 'wav encoder failed')]]) {
    await t.test(name, async () => {
      const { scope, FMT_BAD } = page();
      const s = service([], { mp3_44100_192: e });
      await assert.rejects(scope.withFormats('wav', 'mp3_44100_192', s.call), (x) => x === e);
      assert.deepEqual(s.asked, ['mp3_44100_192']);
      assert.equal(FMT_BAD.size, 0);
    });
  }
});

test('withFormats: every candidate refused fails with the last refusal, then with a sentence of its own', async () => {
  const { scope } = page();
  const all = scope.fmtTries('mp3', 'mp3_44100_192');
  const s = service(all);
  await assert.rejects(scope.withFormats('mp3', 'mp3_44100_192', s.call), (e) => e.raw.includes('mp3_44100_64'));
  const none = service([]);
  await assert.rejects(scope.withFormats('mp3', 'mp3_44100_192', none.call), /alle passenden Ausgabeformate/);
  assert.deepEqual(none.asked, []);
});

test('withFormats: a key or tier change clears the refused set', async () => {
  const { scope, FMT_BAD, SUB, keys } = page();
  await scope.withFormats('mp3', 'mp3_44100_192', service(['mp3_44100_192']).call);
  assert.deepEqual([...FMT_BAD], ['mp3_44100_192']);
  SUB.tier = 'pro';
  const afterTier = service([]);
  await scope.withFormats('mp3', 'mp3_44100_192', afterTier.call);
  assert.deepEqual(afterTier.asked, ['mp3_44100_192']);
  await scope.withFormats('mp3', 'mp3_44100_192', service(['mp3_44100_192']).call);
  keys[0] = { id: 'k2', p: 'elevenlabs', key: 'sk_b' };
  const afterKey = service([]);
  await scope.withFormats('mp3', 'mp3_44100_192', afterKey.call);
  assert.deepEqual(afterKey.asked, ['mp3_44100_192']);
});

test('withFormats: a refusal that arrives after the account changed is not kept', async () => {
  const { scope, FMT_BAD, keys } = page();
  const call = async (f) => {
    keys[0] = { id: 'k9', p: 'elevenlabs', key: 'sk_z' };
    if (f === 'mp3_44100_192') throw fail(403, 'output format not allowed');
    return new Response('ID3');
  };
  await scope.withFormats('mp3', 'mp3_44100_192', call);
  assert.equal(FMT_BAD.size, 0);
});

test('audioFrom: the answer as WAV or MP3', async () => {
  const { scope } = page();
  const bytes = (b) => new Response(new Uint8Array(b));
  const header = async (blob) => {
    const h = wavHeader(await bytesOf(blob));
    return { riff: h.riffId, ch: h.channels, rate: h.rate, bits: h.bits, len: h.dataLen };
  };
  const riff = [...'RIFF'].map((c) => c.charCodeAt(0)).concat([1, 2, 3, 4]);
  const asIs = await scope.audioFrom(bytes(riff), 'wav_44100');
  assert.deepEqual([asIs.fmt, asIs.wav.type, [...await bytesOf(asIs.wav)]], ['wav_44100', 'audio/wav', riff]);
  const raw = await scope.audioFrom(bytes([1, 0, 2, 0, 3, 0]), 'wav_44100');
  assert.deepEqual(await header(raw.wav), { riff: 'RIFF', ch: 1, rate: 44100, bits: 16, len: 6 });
  const pcm = await scope.audioFrom(bytes([1, 0, 2, 0]), 'pcm_22050');
  assert.deepEqual(await header(pcm.wav), { riff: 'RIFF', ch: 1, rate: 22050, bits: 16, len: 4 });
  const mp3 = await scope.audioFrom(bytes([0xff, 0xfb, 0x90]), 'mp3_44100_128');
  assert.deepEqual([mp3.fmt, mp3.mp3.type, mp3.wav], ['mp3_44100_128', 'audio/mpeg', undefined]);
  const short = await scope.audioFrom(bytes([0x52, 0x49]), 'wav_16000');
  assert.equal((await header(short.wav)).rate, 16000);
});

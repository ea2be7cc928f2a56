// The two WAV writers, byte for byte.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FakeBuffer, bufferOf, bytesOf, header, loadAudio } from './audio-fakes.mjs';
import { evalIn } from './page-scope.mjs';

const page = loadAudio();
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');

const PLAIN = { riffId: 'RIFF', wave: 'WAVE', fmtId: 'fmt ', fmtSize: 16, tag: 1, dataId: 'data' };

test('24-bit samples: clamping, scale by sign, rounding half up, NaN', async () => {
  const cases = [
    [-2, '00 00 80'], [-1.5, '00 00 80'], [-1, '00 00 80'], [-0.5, '00 00 c0'],
    [0, '00 00 00'], [1, 'ff ff 7f'], [1.5, 'ff ff 7f'], [0.5, '00 00 40'],
    [-(2 ** -24), '00 00 00'], // scaled to exactly -0.5
    [-1.5 * 2 ** -23, 'ff ff ff'], // scaled to exactly -1.5
    [-2.5 * 2 ** -23, 'fe ff ff'], // -2.5 goes to -2
    [NaN, '00 00 00'], [Infinity, 'ff ff 7f'], [-Infinity, '00 00 80'],
  ];
  for (const [sample, want] of cases) {
    const bytes = await bytesOf(page.wavFromBuffer(bufferOf(48000, [sample])));
    assert.equal(hex(bytes.subarray(44, 47)), want, `sample ${sample}`);
  }
});

test('24-bit header and layout for mono, stereo and odd frame counts', async () => {
  const table = [
    // channels, rate, frames; the sizes the header must give
    { ch: 1, rate: 48000, frames: 3, riff: 46, dataLen: 9, size: 54 },
    { ch: 1, rate: 44100, frames: 4, riff: 48, dataLen: 12, size: 56 },
    { ch: 2, rate: 44100, frames: 3, riff: 54, dataLen: 18, size: 62 },
    { ch: 1, rate: 48000, frames: 0, riff: 36, dataLen: 0, size: 44 },
  ];
  for (const t of table) {
    const chans = Array.from({ length: t.ch }, (_, c) => Array.from({ length: t.frames }, (_, i) => (c ? -1 : 1) * (i + 1) / 8));
    const blob = await page.wavFromBuffer(bufferOf(t.rate, ...chans));
    const bytes = await bytesOf(blob);
    assert.equal(blob.type, 'audio/wav');
    assert.equal(bytes.length, t.size, JSON.stringify(t));
    assert.deepEqual(header(bytes), {
      ...PLAIN, riff: t.riff, channels: t.ch, rate: t.rate, byteRate: t.rate * t.ch * 3,
      align: t.ch * 3, bits: 24, dataLen: t.dataLen,
    });
    if (t.dataLen & 1) assert.equal(bytes[bytes.length - 1], 0, 'pad byte');
  }
  // Stereo interleaves left, right, left, right.
  const bytes = await bytesOf(page.wavFromBuffer(bufferOf(44100, [1, 0], [-1, 0.5])));
  assert.equal(hex(bytes.subarray(44)), 'ff ff 7f 00 00 80 00 00 00 00 00 40');
});

test('16-bit header goes before the PCM, which stays untouched', async () => {
  const table = [
    { pcm: [], rate: 44100, ch: 1, riff: 36, size: 44 },
    { pcm: [1, 2, 3, 4], rate: 22050, ch: 1, riff: 40, size: 48 },
    { pcm: [9, 8, 7, 6, 5, 4, 3, 2], rate: 16000, ch: 2, riff: 44, size: 52 },
    { pcm: [5, 6, 7], rate: 24000, ch: 1, riff: 40, size: 48 }, // odd: padded
  ];
  for (const t of table) {
    const blob = page.wavFromPCM(new Uint8Array(t.pcm).buffer, t.rate, t.ch);
    const bytes = await bytesOf(blob);
    assert.equal(blob.type, 'audio/wav');
    assert.equal(bytes.length, t.size);
    assert.deepEqual(header(bytes), {
      ...PLAIN, riff: t.riff, channels: t.ch, rate: t.rate, byteRate: t.rate * t.ch * 2,
      align: t.ch * 2, bits: 16, dataLen: t.pcm.length,
    });
    assert.deepEqual([...bytes.subarray(44, 44 + t.pcm.length)], t.pcm);
  }
});

test('a WAV past the 4 GiB limit fails before any sample is touched', async () => {
  const untouched = () => { throw new Error('samples read'); };
  for (const [ch, frames] of [[1, 0x55555556], [2, 0x2AAAAAAA], [6, 0x0E38E38F]]) {
    const ab = new FakeBuffer(ch, frames, 48000, []);
    ab.getChannelData = untouched;
    await assert.rejects(page.wavFromBuffer(ab), { message: evalIn(page, 'WAV_TOO_BIG') });
  }
  // At the edge: the RIFF size must still fit in 32 bits, pad byte included.
  const riffOf = (len) => new DataView(evalIn(page, `wavHead(1, 48000, 24, ${len})`)).getUint32(4, true);
  assert.equal(riffOf(0xFFFFFFDA), 0xFFFFFFFE);
  assert.throws(() => riffOf(0xFFFFFFDB), /4 GB/);
  assert.throws(() => riffOf(0xFFFFFFDC), /4 GB/);
  assert.match(evalIn(page, 'WAV_TOO_BIG'), /^Das Ergebnis ist zu lang für eine WAV-Datei/);
});

// The rule written plainly, for comparing whole buffers of awkward samples.
function reference24(sample) {
  const c = Number.isNaN(sample) ? 0 : Math.max(-1, Math.min(1, sample));
  const v = Math.round(c < 0 ? c * 0x800000 : c * 0x7FFFFF);
  return [v & 255, (v >> 8) & 255, (v >> 16) & 255];
}

// Float32 samples of every magnitude: random bit patterns with exponents from tiny to
// above 1, half-way products, and the special values.
function awkwardSamples(n, seed) {
  const bits = new Uint32Array(n);
  let x = seed;
  for (let i = 0; i < n; i++) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    const exp = 90 + (x % 40); // 2^-37 … 2^2
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    bits[i] = ((x & 1) << 31) | (exp << 23) | (x >>> 9);
  }
  const f = new Float32Array(bits.buffer);
  const special = [0, -0, 1, -1, 0.5, -0.5, NaN, Infinity, -Infinity, 2 ** -24, -(2 ** -24), (0.5 / 0x7FFFFF)];
  special.forEach((v, i) => { f[i * 97] = v; });
  return f;
}

test('whole buffers match the rounding rule sample for sample, mono and stereo', async () => {
  for (const [channels, frames] of [[1, 200003], [1, 4], [1, 7], [2, 100001], [3, 5]]) {
    const data = Array.from({ length: channels }, (_, c) => awkwardSamples(frames, 7 + c));
    const bytes = await bytesOf(page.wavFromBuffer(new FakeBuffer(channels, frames, 48000, data)));
    const want = new Uint8Array(frames * channels * 3);
    for (let i = 0; i < frames; i++) {
      for (let c = 0; c < channels; c++) want.set(reference24(data[c][i]), (i * channels + c) * 3);
    }
    const got = bytes.subarray(44, 44 + want.length);
    const first = got.findIndex((b, i) => b !== want[i]);
    assert.equal(first, -1, `${channels} ch × ${frames}: first difference at byte ${first}`);
  }
});

test('a result longer than one slice is written whole, in order, across the slice edges', async () => {
  const slice = evalIn(page, 'WAV_SLICE');
  for (const [channels, frames] of [[1, 2 * slice + 5], [2, slice + 1], [1, slice]]) {
    const data = Array.from({ length: channels }, (_, c) => awkwardSamples(frames, 11 + c));
    const bytes = await bytesOf(page.wavFromBuffer(new FakeBuffer(channels, frames, 48000, data)));
    assert.equal(bytes.length, 44 + frames * channels * 3 + ((frames * channels) & 1), `${channels} ch × ${frames}`);
    let first = -1;
    for (let i = 0; i < frames && first < 0; i++) {
      for (let c = 0; c < channels; c++) {
        const at = 44 + (i * channels + c) * 3, want = reference24(data[c][i]);
        if (want.some((b, k) => bytes[at + k] !== b)) first = i;
      }
    }
    assert.equal(first, -1, `${channels} ch × ${frames}: first wrong frame`);
  }
});

test('the word view of a long mono result covers its data up to the 4 GiB limit', () => {
  // A stand-in for the view records its length and stops before any sample is written,
  // so results of hundreds of millions of frames need no memory.
  const page = loadAudio();
  const stop = new Error('view made');
  let words;
  page.Uint32Array = class { constructor(buffer, at, n) { words = n; throw stop; } };
  const LAST = Math.floor((0xFFFFFFFF - 36) / 3);
  for (const frames of [4, 7, 0x2AAAAAAA, 715827882, 715827883, 716e6, 1e9, LAST]) {
    words = undefined;
    assert.throws(() => page.put24Mono(new Float32Array(4), frames, new Uint8Array(4)), stop);
    assert.ok(Number.isInteger(words) && words >= 0, `${frames} frames: ${words} words`);
    assert.ok(words * 4 <= frames * 3 && frames * 3 - words * 4 < 4, `${frames} frames: every whole group of four`);
  }
});

// Joining, peaks, the WAV test, decoding in both decoder forms and the waveform bars.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FakeBuffer, FakeContext, bufferOf, bytesOf, header, loadAudio } from './audio-fakes.mjs';

const page = loadAudio();
const filled = (len, v) => new Array(len).fill(v);

// The signed 24-bit values of a WAV's data, per channel.
async function samples24(blob) {
  const bytes = await bytesOf(blob), ch = header(bytes).channels, v = [];
  for (let at = 44; at + 3 <= 44 + header(bytes).dataLen; at += 3) v.push((bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) << 8 >> 8);
  return Array.from({ length: ch }, (_, c) => v.filter((_, i) => i % ch === c));
}

test('joining leaves 120 ms of silence between parts only', async () => {
  const HALF = 0x400000, LOW = -0x200000; // 0.5 and -0.25 as 24-bit values
  for (const [rate, gap] of [[48000, 5760], [44100, 5292], [22050, 2646], [16000, 1920]]) {
    const out = page.joinedView([bufferOf(rate, filled(rate, 0.5)), bufferOf(rate, filled(rate, -0.25))]);
    assert.deepEqual([out.length, out.sampleRate, out.numberOfChannels], [2 * rate + gap, rate, 1], `shape at ${rate}`);
    const [d] = await samples24(page.wavFromBuffer(out));
    assert.equal(d.length, out.length);
    assert.equal(d[rate - 1], HALF);
    assert.ok(d.slice(rate, rate + gap).every((v) => v === 0), `gap at ${rate}`);
    assert.equal(d[rate + gap], LOW);
    assert.equal(d[d.length - 1], LOW);
  }
  const three = page.joinedView([bufferOf(48000, [1]), bufferOf(48000, [0.5, 0.5]), bufferOf(48000, [-1])]);
  assert.equal(three.length, 4 + 2 * 5760);
  const [d] = await samples24(page.wavFromBuffer(three));
  assert.deepEqual([0, 5761, 5762, 11523].map((i) => d[i]), [0x7FFFFF, HALF, HALF, -0x800000]);
});

test('a mono part fills every channel of a stereo result', async () => {
  const out = page.joinedView([bufferOf(48000, [0.5, 0.5]), bufferOf(48000, [0.25], [-0.25])]);
  assert.equal(out.numberOfChannels, 2);
  const [l, r] = await samples24(page.wavFromBuffer(out));
  assert.deepEqual([l.slice(0, 2), r.slice(0, 2)], [[0x400000, 0x400000], [0x400000, 0x400000]]);
  assert.deepEqual([l[5762], r[5762]], [0x200000, -0x200000]);
});

// The parts copied into one buffer, as joining did before the joined view: the oracle
// for the WAV and the bars read from the parts in place.
function copyJoin(list) {
  const view = page.joinedView(list), out = new FakeBuffer(view.numberOfChannels, view.length, view.sampleRate);
  let at = 0;
  for (const b of list) {
    for (let c = 0; c < out.numberOfChannels; c++) {
      out.getChannelData(c).set(b.getChannelData(Math.min(c, b.numberOfChannels - 1)), at);
    }
    at += b.length + view.gap;
  }
  return out;
}

// A part of `frames` noisy samples on `channels` channels, with a NaN and loud spikes.
function noisyPart(rate, channels, frames, seed) {
  let x = seed;
  const chans = Array.from({ length: channels }, () => {
    const d = new Float32Array(frames);
    for (let i = 0; i < frames; i++) {
      x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
      d[i] = ((x >>> 8) / 16777216 - 0.5) * 1.2;
    }
    return d;
  });
  chans[0][(seed * 7) % frames] = seed % 2 ? NaN : -4;
  chans[0][(seed * 13) % frames] = 0.999;
  return bufferOf(rate, ...chans);
}

test('the WAV and the bars from the parts equal those of the parts copied into one buffer', async () => {
  const table = [
    // rate (gap = 12 % of it), then [channels, frames] per part
    ['one part', 100, [[1, 1003]]],
    ['mono parts of odd lengths', 100, [[1, 301], [1, 7], [1, 518], [1, 1]]],
    ['lengths not a multiple of 4, gap of 3', 25, [[1, 333], [1, 222], [1, 111]]],
    ['mono and stereo mixed', 75, [[1, 250], [2, 131], [1, 99], [2, 2]]],
    ['stereo only', 50, [[2, 404], [2, 403]]],
    ['an empty part between others, its gaps kept', 100, [[1, 5], [1, 0], [2, 9]]],
  ];
  for (const [name, rate, shapes] of table) {
    const parts = shapes.map(([ch, frames], i) => noisyPart(rate, ch, frames, i + 3));
    const view = page.joinedView(parts), whole = copyJoin(parts);
    const [a, b] = await Promise.all([bytesOf(page.wavFromBuffer(view)), bytesOf(page.wavFromBuffer(whole))]);
    assert.ok(Buffer.compare(a, b) === 0, `${name}: WAV bytes differ`);
    for (const n of [1, 3, 7, 110, 1000]) {
      assert.deepEqual([...page.peaks(view, n)], [...page.peaks(whole, n)], `${name}: ${n} bars`);
    }
  }
});

test('peaks of silence are 0, of a signal scaled so the loudest bin is 1', () => {
  assert.deepEqual([...page.peaks(new FakeBuffer(1, 48000, 48000), 110)], filled(110, 0));

  // Bin i starts with the value (i+1)/110; 1100 samples make bins of 10.
  const ramp = new Float32Array(1100);
  for (let i = 0; i < 110; i++) ramp[i * 10] = -(i + 1) / 110;
  const pk = page.peaks(bufferOf(48000, ramp), 110);
  assert.equal(pk.length, 110);
  assert.equal(Math.max(...pk), 1);
  pk.forEach((v, i) => assert.ok(Math.abs(v - (i + 1) / 110) < 1e-6, `bin ${i}`));

  // Only every fourth sample of a bin is read, only channel 0, nothing after n × step.
  const d = new Float32Array(1105);
  d[0] = 0.5; d[13] = 0.9; d[1102] = 1; // bin 1 reads 10, 14 and 18; 1102 lies past 110 × 10
  const right = new Float32Array(1105).fill(1);
  assert.deepEqual([...page.peaks(bufferOf(48000, d, right), 110)], [1, ...filled(109, 0)]);

  // Long bins, shorter than a turn of the bin loop and of whole turns and a rest: a spike
  // counts exactly when it sits on a fourth sample of its bin.
  for (const bin of [70, 300]) {
    for (let at = 0; at < bin; at++) {
      const long = new Float32Array(bin * 3);
      long[0] = 0.5;
      long[bin + at] = -1;
      const pk = [...page.peaks(bufferOf(48000, long), 3)];
      assert.deepEqual(pk, at % 4 ? [1, 0, 0] : [0.5, 1, 0], `bin of ${bin}: spike at ${at} of bin 1`);
    }
  }

  // A NaN never counts: its bin keeps its largest real magnitude.
  const odd = new Float32Array(20);
  odd[0] = NaN; odd[4] = -0.25; odd[10] = 0.5; odd[14] = NaN;
  assert.deepEqual([...page.peaks(bufferOf(48000, odd), 2)], [0.5, 1]);

  // Shorter than n: one sample a bin, the rest 0.
  assert.deepEqual([...page.peaks(bufferOf(48000, [0.2, -0.4, 0.1]), 5)].map((v) => +v.toFixed(6)), [0.5, 1, 0.25, 0, 0]);
});

test('isWav looks at the declared type only', () => {
  const table = [
    [new Blob([], { type: 'audio/wav' }), true], [new Blob([], { type: 'audio/x-wav' }), true],
    [new Blob([], { type: 'audio/WAVE' }), true], [new Blob(['RIFF'], { type: 'audio/mpeg' }), false],
    [new Blob([]), false], [undefined, false], [null, false], [{ type: 'audio/wav' }, false],
  ];
  for (const [b, want] of table) assert.equal(page.isWav(b), want, String(b && b.type));
});

test('decode works with the callback and the promise decoder and passes errors on', async () => {
  const buf = new FakeBuffer(1, 1, 48000);
  const broken = new Error('EncodingError');
  const forms = {
    callbackOnly: (bytes, ok) => { setTimeout(() => ok(buf)); },
    promiseOnly: async () => buf,
    both: (bytes, ok) => { ok(buf); return Promise.resolve(buf); },
  };
  for (const [name, decodeAudioData] of Object.entries(forms)) {
    const ctx = class extends FakeContext { decodeAudioData(...a) { return decodeAudioData(...a); } };
    const p = loadAudio({ AudioContext: ctx });
    assert.equal(await p.decode(new Blob([new Uint8Array(8)])), buf, name);
  }
  const failing = {
    callback: (bytes, ok, no) => { no(broken); },
    promise: async () => { throw broken; },
  };
  for (const [name, decodeAudioData] of Object.entries(failing)) {
    const ctx = class extends FakeContext { decodeAudioData(...a) { return decodeAudioData(...a); } };
    await assert.rejects(loadAudio({ AudioContext: ctx }).decode(new Blob(['x'])), broken, name);
  }
  const silent = class extends FakeContext { decodeAudioData(b, ok, no) { no(null); } };
  await assert.rejects(loadAudio({ AudioContext: silent }).decode(new Blob(['x'])), /Audiodaten/);
  // A decoder that never answers for no bytes must not hold its caller forever.
  const mute = class extends FakeContext { decodeAudioData() { return undefined; } };
  await assert.rejects(loadAudio({ AudioContext: mute }).decode(new Blob([])), /Audiodaten/);
});

test('decode at a rate uses an offline context of that rate where the engine has one', async () => {
  const made = [];
  const answer = (name) => class extends FakeContext {
    constructor(...a) { super(); made.push([name, ...a]); }
    decodeAudioData(bytes, ok) { ok(name); }
  };
  const window = { AudioContext: answer('page'), OfflineAudioContext: answer('offline') };
  const cases = [
    [undefined, 'page'], [22050, 'offline'], [48000, 'offline'], [8000, 'offline'], [96000, 'offline'],
    [4000, 'page'], [192000, 'page'], [NaN, 'page'],
  ];
  for (const [rate, want] of cases) {
    made.length = 0;
    assert.equal(await loadAudio(window).decode(new Blob(['x']), rate), want, String(rate));
    if (want === 'offline') assert.deepEqual(made, [['offline', 1, 1, rate]], `offline context at ${rate}`);
  }
  const old = { AudioContext: answer('page'), webkitOfflineAudioContext: answer('webkit') };
  assert.equal(await loadAudio(old).decode(new Blob(['x']), 24000), 'webkit');
  assert.equal(await loadAudio({ AudioContext: answer('page') }).decode(new Blob(['x']), 24000), 'page', 'no offline context');
  const broken = { AudioContext: FakeContext, OfflineAudioContext: class extends FakeContext { decodeAudioData(b, ok, no) { no(null); } } };
  await assert.rejects(loadAudio(broken).decode(new Blob(['x']), 24000), /Audiodaten/);
});

test('the decoder gets every byte of the blob', async () => {
  let seen;
  const ctx = class extends FakeContext { decodeAudioData(bytes, ok) { seen = new Uint8Array(bytes); ok(null); } };
  await loadAudio({ AudioContext: ctx }).decode(new Blob([new Uint8Array([1, 2]), new Uint8Array([3])]));
  assert.deepEqual([...seen], [1, 2, 3]);
});

// A canvas whose context records each bar and the colour it was filled with.
function fakeCanvas(W, H) {
  const bars = [];
  let path = [];
  const g = {
    scale: (x, y) => { g.scaled = [x, y]; },
    beginPath: () => { path = []; },
    roundRect: (x, y, w, h) => path.push({ x, y, w, h }),
    fill: () => bars.push(...path.map((b) => ({ ...b, color: g.fillStyle }))),
  };
  return { clientWidth: W, clientHeight: H, width: 300, height: 150, getContext: () => g, bars, g };
}

test('drawWave: bar geometry, played colour, pixel ratio cap, hidden canvas', () => {
  const page2 = loadAudio({ AudioContext: FakeContext, devicePixelRatio: 3 });
  const cv = fakeCanvas(440, 24);
  const pk = Array.from({ length: 110 }, (_, i) => (i % 2 ? 1 : 0));
  page2.drawWave(cv, pk, 0.5);
  assert.equal(cv.width, 880);
  assert.equal(cv.height, 48);
  assert.deepEqual(cv.g.scaled, [2, 2]);
  const byX = cv.bars.sort((a, b) => a.x - b.x);
  assert.equal(byX.length, 110);
  byX.forEach((b, i) => {
    assert.equal(b.color, i <= 54 ? '#B48AF7' : 'rgba(255,255,255,.24)', `bar ${i}`);
    assert.equal(b.x, i * 4 + 0.5);
    assert.equal(b.w, 2.5);
    assert.equal(b.h, i % 2 ? 22 : 2);
    assert.equal(b.y, (24 - b.h) / 2);
  });

  const hidden = fakeCanvas(0, 24);
  page2.drawWave(hidden, pk, 0);
  assert.deepEqual([hidden.width, hidden.bars.length], [300, 0]);

  const none = loadAudio({ AudioContext: FakeContext });
  const all = fakeCanvas(110, 24);
  none.drawWave(all, pk, 1);
  assert.equal(all.width, 110);
  assert.ok(all.bars.every((b) => b.color === '#B48AF7' && b.w === 1.5));
});

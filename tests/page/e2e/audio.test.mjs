// The audio toolkit in the real engine: decoding the service's WAV and MP3 at the
// context's rate, real buffers joined into a WAV, a 24-bit WAV that decodes back to
// its samples, and the waveform's pixels.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fetchAudio, openStudio, startBench } from './results-bench.mjs';

let bench, s;
before(async () => {
  bench = await startBench();
  s = await openStudio(bench);
});
after(async () => { await s?.close(); await bench?.close(); });

test('the service\'s WAV and MP3 decode at the context\'s rate', async () => {
  const text = 'Zwanzig Zeichen lang';
  for (const format of ['wav_48000', 'wav_22050', 'mp3_44100_128', 'mp3_22050_32']) {
    await fetchAudio(s, format, format, text);
    const got = await s.page.evaluate(async (f) => {
      const ab = await decode(__t[f]);
      return { rate: ab.sampleRate, ctx: ac().sampleRate, secs: ab.duration, same: ac() === ac() };
    }, format);
    assert.equal(got.rate, got.ctx, format);
    assert.ok(got.same);
    // MP3s come in quarter seconds from the fake, plus the encoder's padding.
    assert.ok(Math.abs(got.secs - (0.25 + 0.01 * text.length)) < 0.15, `${format}: ${got.secs} s`);
  }
  const bad = await s.page.evaluate(() => decode(new Blob([new Uint8Array(300).fill(1)])).then(() => 'decoded', (e) => e instanceof Error || e instanceof DOMException));
  assert.equal(bad, true);
});

test('joining real buffers: 120 ms gaps at 44.1 and 48 kHz, mono into stereo, in the WAV read back', async () => {
  const got = await s.page.evaluate(() => Promise.all([44100, 48000].map(async (rate) => {
    const mono = ac().createBuffer(1, rate, rate);
    mono.getChannelData(0).fill(0.5);
    const stereo = ac().createBuffer(2, 10, rate);
    stereo.getChannelData(0).fill(0.25);
    stereo.getChannelData(1).fill(-0.25);
    const view = joinedView([mono, mono, stereo]);
    const out = await decode(await wavFromBuffer(view), rate);
    const l = out.getChannelData(0), r = out.getChannelData(1);
    const gap = (from) => { let n = 0; while (l[from + n] === 0 && r[from + n] === 0) n++; return n; };
    return { rate: out.sampleRate, ch: out.numberOfChannels, len: out.length, viewLen: view.length, gap1: gap(rate), gap2: gap(2 * rate + gap(rate)), r0: r[0], lEnd: l[out.length - 1], rEnd: r[out.length - 1] };
  })));
  assert.deepEqual(got, [
    { rate: 44100, ch: 2, len: 2 * 44100 + 10 + 2 * 5292, viewLen: 2 * 44100 + 10 + 2 * 5292, gap1: 5292, gap2: 5292, r0: 0.5, lEnd: 0.25, rEnd: -0.25 },
    { rate: 48000, ch: 2, len: 2 * 48000 + 10 + 2 * 5760, viewLen: 2 * 48000 + 10 + 2 * 5760, gap1: 5760, gap2: 5760, r0: 0.5, lEnd: 0.25, rEnd: -0.25 },
  ]);
});

test('a 24-bit WAV of a stereo buffer decodes back to the same samples', async () => {
  const worst = await s.page.evaluate(async () => {
    const rate = ac().sampleRate, n = 4001;
    const ab = ac().createBuffer(2, n, rate);
    for (let i = 0; i < n; i++) {
      ab.getChannelData(0)[i] = Math.sin(i / 7) * 0.9;
      ab.getChannelData(1)[i] = ((i % 200) - 100) / 100;
    }
    const back = await decode(await wavFromBuffer(ab));
    let worst = back.length === n && back.numberOfChannels === 2 ? 0 : Infinity;
    for (let c = 0; c < 2; c++) {
      const a = ab.getChannelData(c), b = back.getChannelData(c);
      for (let i = 0; i < n; i++) worst = Math.max(worst, Math.abs(a[i] - b[i]));
    }
    return worst;
  });
  assert.ok(worst <= 2 ** -22, `largest difference ${worst}`);
});

test('the WAV workers write the same bytes as the page alone, which takes over where they cannot start', async () => {
  const got = await s.page.evaluate(async () => {
    // Mixed parts with awkward samples; one longer than a slice, so that its slices go
    // to different workers.
    const rate = 48000, specials = [NaN, Infinity, -Infinity, 1.5, -2, 1, -1, 0.5 / 0x7FFFFF, -(2 ** -24)];
    const part = (ch, n, seed) => {
      const b = ac().createBuffer(ch, n, rate);
      for (let c = 0; c < ch; c++) {
        const d = b.getChannelData(c);
        for (let i = 0; i < n; i++) d[i] = Math.sin(i * 0.37 + seed + c) * (i % 3 ? 1 : 1.2);
        specials.forEach((v, i) => { d[(i * 131 + seed) % n] = v; });
      }
      return b;
    };
    const view = joinedView([part(1, 1003, 1), part(2, 77, 2), part(1, WAV_SLICE + 5, 3), part(1, 6, 4), part(2, 4000, 5)]);
    const bytes = async (blob) => new Uint8Array(await blob.arrayBuffer());
    const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
    const viaWorkers = await bytes(await wavFromBuffer(view));
    const workers = WAV_WORKERS && WAV_WORKERS.length;
    WAV_WORKERS = null;
    const alone = await bytes(await wavFromBuffer(view));
    const Real = window.Worker, out = { workers, length: alone.length, fallbacks: {} };
    const failing = {
      'no Worker': undefined,
      'refused at the start': class { constructor() { throw new DOMException('refused', 'SecurityError'); } },
      'a script that fails': class extends Real { constructor() { super(URL.createObjectURL(new Blob(['(']))); } },
    };
    for (const [name, Kind] of Object.entries(failing)) {
      WAV_WORKERS = undefined;
      window.Worker = Kind;
      const b = await bytes(await wavFromBuffer(view));
      out.fallbacks[name] = { same: same(b, alone), workers: WAV_WORKERS };
    }
    window.Worker = Real;
    WAV_WORKERS = undefined;
    return { ...out, same: same(viaWorkers, alone) };
  });
  const frames = 1003 + 77 + 2 ** 22 + 5 + 6 + 4000 + 4 * 5760;
  assert.equal(got.length, 44 + frames * 2 * 3);
  assert.ok(got.workers >= 2, `${got.workers} workers`);
  assert.ok(got.same, 'the workers\' bytes differ from the page\'s');
  for (const name of ['no Worker', 'refused at the start', 'a script that fails']) {
    assert.deepEqual(got.fallbacks[name], { same: true, workers: null }, name);
  }
});

test('drawWave colours the played share and skips a canvas without width', async () => {
  const got = await s.page.evaluate(() => {
    const cv = document.createElement('canvas');
    cv.style.cssText = 'width:440px;height:24px;display:block';
    document.body.append(cv);
    drawWave(cv, new Array(110).fill(1), 0.5);
    const g = cv.getContext('2d');
    const r = Math.min(2, devicePixelRatio || 1);
    const at = (i) => [...g.getImageData(Math.round((i * 4 + 1.5) * r), Math.round(12 * r), 1, 1).data];
    const hidden = document.createElement('canvas');
    hidden.style.display = 'none';
    document.body.append(hidden);
    drawWave(hidden, [1], 1);
    const res = { size: [cv.width, cv.height, r], bar54: at(54), bar55: at(55), hidden: hidden.width };
    cv.remove();
    hidden.remove();
    return res;
  });
  assert.deepEqual(got.size, [440 * got.size[2], 24 * got.size[2], got.size[2]]);
  assert.deepEqual(got.bar54.slice(0, 3), [0xB4, 0x8A, 0xF7]);
  assert.ok(got.bar55[3] > 40 && got.bar55[3] < 80 && got.bar55[0] === 255, `light bar ${got.bar55}`);
  assert.equal(got.hidden, 300);
});

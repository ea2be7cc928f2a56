// Joins 2, 10 and 50 parts of 60 s mono at 48 kHz into one 24-bit WAV with the page's
// own joinBuffers and wavFromBuffer in Chromium, beside Debian's sox joining the same
// samples with the same 120 ms gaps into a 24-bit WAV in the same run; then times
// peaks over 60 minutes beside one read per cache line of the same channel, the least
// that reading every fourth sample can cost. Two signals: speech-like (voiced harmonics
// under a syllable envelope) and white noise, the worst case for sign branches.
// Usage: node bench/audio-join.mjs   (SONNELO_WEB: a built web tree, else one is built)
import { execFileSync } from 'node:child_process';
import { createReadStream, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { launchChromium } from '../tests/page/e2e/bench/browser.mjs';
import { startServer } from '../tests/page/e2e/bench/server.mjs';

const RATE = 48000, FRAMES = RATE * 60, GAP = Math.round(RATE * 0.12), RUNS = 3, MOST = 50;

function speech(seed) {
  const out = new Float32Array(FRAMES);
  let x = seed;
  for (let i = 0; i < FRAMES; i++) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    const t = i / RATE, f0 = 110 + 40 * Math.sin(2 * Math.PI * 0.3 * t + seed);
    let v = 0;
    for (let h = 1; h <= 5; h++) v += Math.sin(2 * Math.PI * f0 * h * t) / h;
    const env = Math.max(0, Math.sin(2 * Math.PI * 4 * t + seed)) ** 2;
    out[i] = 0.35 * env * v + 0.01 * ((x >>> 8) / 16777216 - 0.5);
  }
  return out;
}

function noise(seed) {
  const out = new Float32Array(FRAMES);
  let x = seed;
  for (let i = 0; i < FRAMES; i++) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    out[i] = ((x >>> 8) / 16777216 - 0.5) * 1.6;
  }
  return out;
}

const dir = mkdtempSync(join('/dev/shm', 'snl-bench-'));

// The part files, served to the page so that Chromium and sox read the same samples.
const files = createServer((req, res) => {
  res.writeHead(200, { 'access-control-allow-origin': '*', 'content-type': 'application/octet-stream' });
  createReadStream(join(dir, new URL(req.url, 'http://x').pathname.slice(1))).pipe(res);
});
await new Promise((ok) => files.listen(0, '127.0.0.1', ok));
const filesBase = `http://127.0.0.1:${files.address().port}/`;

function soxJoin(n) {
  const raw = ['-t', 'f32', '-r', String(RATE), '-c', '1'];
  const args = [];
  for (let i = 0; i < n; i++) {
    if (i) args.push(...raw, join(dir, 'gap.f32'));
    args.push(...raw, join(dir, `p${i}.f32`));
  }
  const out = join(dir, 'out.wav');
  const t0 = process.hrtime.bigint();
  execFileSync('sox', ['-D', ...args, '-b', '24', '-e', 'signed-integer', out]);
  const took = Number(process.hrtime.bigint() - t0) / 1e6;
  rmSync(out);
  return took;
}

const best = (xs) => Math.min(...xs);
const cell = (x, w = 7) => x.toFixed(0).padStart(w);

const server = await startServer();
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(new URL('sonnelo/index.html', server.base).href);
  writeFileSync(join(dir, 'gap.f32'), Buffer.alloc(GAP * 4));

  for (const [signal, make] of [['speech-like', speech], ['white noise', noise]]) {
    for (let i = 0; i < MOST; i++) writeFileSync(join(dir, `p${i}.f32`), make(i + 1));
    await page.evaluate(async ([base, most]) => {
      window.parts = null;
      const parts = [];
      for (let i = 0; i < most; i++) {
        const f = new Float32Array(await (await fetch(`${base}p${i}.f32`)).arrayBuffer());
        const b = ac().createBuffer(1, f.length, 48000);
        b.copyToChannel(f, 0);
        parts.push(b);
      }
      window.parts = parts;
    }, [filesBase, MOST]);

    console.log(`\n${signal}: parts of 60 s mono at ${RATE} Hz into one 24-bit WAV, best of ${RUNS} (ms)`);
    console.log('parts  joinBuffers  wavFromBuffer  page total      sox  page/sox');
    for (const n of [2, 10, 50]) {
      const runs = [], sox = [];
      for (let r = 0; r < RUNS; r++) {
        runs.push(await page.evaluate((n) => {
          const t0 = performance.now();
          const joined = joinBuffers(window.parts.slice(0, n));
          const t1 = performance.now();
          wavFromBuffer(joined);
          return { join: t1 - t0, wav: performance.now() - t1 };
        }, n));
        sox.push(soxJoin(n));
      }
      const total = best(runs.map((p) => p.join + p.wav)), ref = best(sox);
      console.log(`${String(n).padStart(5)}  ${cell(best(runs.map((p) => p.join)), 11)}  ${cell(best(runs.map((p) => p.wav)), 13)}  ${cell(total, 10)}  ${cell(ref)}  ${(total / ref).toFixed(2).padStart(8)}`);
    }

    const pk = await page.evaluate(() => {
      const frames = 48000 * 3600, ab = ac().createBuffer(1, frames, 48000), d = ab.getChannelData(0);
      for (let at = 0, i = 0; at < frames; at += 48000 * 60, i++) d.set(window.parts[i % window.parts.length].getChannelData(0), at);
      window.parts = null;
      const times = [], floors = [];
      for (let r = 0; r < 5; r++) {
        let t = performance.now();
        if (peaks(ab, 110).length !== 110) throw new Error('peaks');
        times.push(performance.now() - t);
        t = performance.now();
        let m = 0;
        for (let i = 0; i < d.length; i += 16) if (d[i] > m) m = d[i];
        floors.push(performance.now() - t);
        if (!(m > 0)) throw new Error('scan');
      }
      return { peaks: Math.min(...times), floor: Math.min(...floors) };
    });
    console.log(`peaks, 60 min at 48 kHz, 110 bars: ${pk.peaks.toFixed(1)} ms (goal 50 ms); one read per cache line: ${pk.floor.toFixed(1)} ms`);
  }
} finally {
  await browser.close();
  await server.close();
  files.close();
  rmSync(dir, { recursive: true, force: true });
}

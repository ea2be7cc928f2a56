// Joins 2, 10 and 50 parts of 60 s mono at 48 kHz into one 24-bit WAV the way a run
// makes its result in Chromium (wavRes over joinedView: the WAV written from the parts
// in place by the page's WAV workers), beside Debian's sox joining the same samples with
// the same 120 ms gaps into a 24-bit WAV in the same run, and beside the writer's two
// halves alone on one thread: the conversion into its slices, and as many bytes in the
// same slices copied into Blobs (the engine's own cost, mostly fresh memory); then
// times peaks over 60 minutes, in one buffer and as 60 joined one-minute parts (a
// run's result), each beside one read
// per cache line of the same samples, the least that reading every fourth sample can
// cost (the parts, allocated apart, may read slower than the one buffer). Two signals: speech-like (voiced harmonics under a syllable
// envelope) and white noise, the worst case for sign branches.
// Then, for the speech-like parts: the peak memory of one 50-part join and WAV (the
// page's renderer process and the browser process, above their resident size before
// it), and the time until the result row of a 60-minute run stands complete.
// Usage: node bench/audio-join.mjs   (SONNELO_WEB: a built web tree, else one is built)
import { execFileSync } from 'node:child_process';
import { createReadStream, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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

// The processes below `root` (this one: Playwright starts Chromium as its child), by
// Chromium's process type ("browser" for the browser itself).
function chromiumProcesses(root) {
  const all = readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map((pid) => {
    try {
      const parent = Number(readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      const type = (readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/) || [])[1] || 'browser';
      return { pid: Number(pid), parent, type };
    } catch { return null; }
  }).filter(Boolean);
  const mine = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) if (!mine.has(p.pid) && mine.has(p.parent)) { mine.add(p.pid); grew = true; }
  }
  return all.filter((p) => mine.has(p.pid) && p.pid !== root);
}

// kB of a /proc status field (VmRSS, VmHWM).
const statusKb = (pid, field) => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`${field}:\\s+(\\d+)`))[1]);

// Runs `work` with every Chromium process's peak resident size reset first; answers the
// peak above the size before, in MB, of the largest renderer (the page's) and of the
// browser process, which takes over the bytes of Blobs.
async function peakMemory(root, work) {
  const procs = chromiumProcesses(root);
  const before = new Map(procs.map((p) => [p.pid, statusKb(p.pid, 'VmRSS')]));
  for (const p of procs) writeFileSync(`/proc/${p.pid}/clear_refs`, '5');
  await work();
  await new Promise((ok) => setTimeout(ok, 3000));  // the browser takes the Blob's bytes after the call
  const rise = (p) => (statusKb(p.pid, 'VmHWM') - before.get(p.pid)) / 1024;
  return {
    renderer: Math.max(...procs.filter((p) => p.type === 'renderer').map(rise)),
    browser: rise(procs.find((p) => p.type === 'browser')),
  };
}
const cell = (x, w = 7) => x.toFixed(0).padStart(w);

const server = await startServer();
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(new URL('sonnelo/index.html', server.base).href);
  writeFileSync(join(dir, 'gap.f32'), Buffer.alloc(GAP * 4));

  // The part files of one signal, and the same samples as window.parts in the page.
  const loadParts = async (make) => {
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
  };

  for (const [signal, make] of [['speech-like', speech], ['white noise', noise]]) {
    await loadParts(make);

    console.log(`\n${signal}: parts of 60 s mono at ${RATE} Hz into one 24-bit WAV, best of ${RUNS} (ms)`);
    console.log('parts  join+WAV      sox  page/sox   of which: conversion alone  Blob copies alone');
    for (const n of [2, 10, 50]) {
      const runs = [], sox = [], alone = [];
      for (let r = 0; r < RUNS; r++) {
        runs.push(await page.evaluate(async (n) => {
          const t0 = performance.now();
          await wavRes(joinedView(window.parts.slice(0, n)));
          return performance.now() - t0;
        }, n));
        sox.push(soxJoin(n));
        // The writer's two halves apart: its slices converted without Blobs, and as many
        // bytes in the same slices copied into Blobs without converting.
        alone.push(await page.evaluate((n) => {
          const frames = window.parts[0].length, step = Math.min(frames, WAV_SLICE), slice = new Uint8Array(step * 3);
          const t0 = performance.now();
          for (const p of window.parts.slice(0, n)) {
            const d = p.getChannelData(0);
            for (let at = 0; at < frames; at += step) put24Mono(d.subarray(at, at + step), Math.min(step, frames - at), slice);
          }
          const t1 = performance.now(), out = [];
          for (let p = 0; p < n; p++) {
            for (let at = 0; at < frames; at += step) out.push(new Blob([slice.subarray(0, Math.min(step, frames - at) * 3)]));
          }
          new Blob(out);
          return { conversion: t1 - t0, copies: performance.now() - t1 };
        }, n));
      }
      const ours = best(runs), ref = best(sox);
      console.log(`${String(n).padStart(5)}  ${cell(ours, 8)}  ${cell(ref)}  ${(ours / ref).toFixed(2).padStart(8)}  ${cell(best(alone.map((a) => a.conversion)), 26)}  ${cell(best(alone.map((a) => a.copies)), 17)}`);
    }

    const pk = await page.evaluate(() => {
      const hour = Array.from({ length: 60 }, (_, i) => window.parts[i % window.parts.length]), view = joinedView(hour);
      const frames = 48000 * 3600, ab = ac().createBuffer(1, frames, 48000), d = ab.getChannelData(0);
      hour.forEach((p, i) => d.set(p.getChannelData(0), i * 48000 * 60));
      window.parts = null;
      // The least that reading every fourth sample can cost: one read per cache line.
      const lines = (arrays) => {
        let m = 0;
        for (const e of arrays) for (let i = 0; i < e.length; i += 16) if (e[i] > m) m = e[i];
        if (!(m > 0)) throw new Error('scan');
      };
      const kinds = { 'one buffer': [ab, [d]], '60 joined parts': [view, hour.map((p) => p.getChannelData(0))] };
      // Each kind once untimed, so that both are timed with the loops their first calls
      // leave compiled: else the kind timed first meets a floor whose loop still runs its
      // first, slower code, and looks nearer to it than the other.
      for (const [of, arrays] of Object.values(kinds)) { peaks(of, 110); lines(arrays); }
      const out = {};
      for (const [kind, [of, arrays]] of Object.entries(kinds)) {
        const times = [], floors = [];
        for (let r = 0; r < 5; r++) {
          let t = performance.now();
          if (peaks(of, 110).length !== 110) throw new Error('peaks');
          times.push(performance.now() - t);
          t = performance.now();
          lines(arrays);
          floors.push(performance.now() - t);
        }
        out[kind] = { peaks: Math.min(...times), floor: Math.min(...floors) };
      }
      return out;
    });
    for (const [kind, { peaks, floor }] of Object.entries(pk)) {
      console.log(`peaks, 60 min at 48 kHz, 110 bars, ${kind}: ${peaks.toFixed(1)} ms; one read per cache line of the same samples: ${floor.toFixed(1)} ms; ratio ${(peaks / floor).toFixed(2)}`);
    }
  }

  // The speech-like parts once more, for memory and the 60-minute result row.
  await loadParts(speech);
  const mem = await peakMemory(process.pid, () => page.evaluate(async () => {
    window.kept = await wavRes(joinedView(window.parts));
  }));
  console.log(`\npeak memory of a 50-part WAV (MB above the resident size before): page's renderer ${mem.renderer.toFixed(0)}, browser process ${mem.browser.toFixed(0)}`);
  const row = await page.evaluate(async () => {
    window.kept = null;
    const hour = Array.from({ length: 60 }, (_, i) => window.parts[i % window.parts.length]);
    const t0 = performance.now();
    const res = await wavRes(joinedView(hour));
    await addResult(res, 'Eine Stunde', 'Erzähler', 'Multilingual v2');
    return performance.now() - t0;
  });
  console.log(`result row of a 60-minute run (join, WAV, row with waveform): ${row.toFixed(0)} ms`);
} finally {
  await browser.close();
  await server.close();
  files.close();
  rmSync(dir, { recursive: true, force: true });
}

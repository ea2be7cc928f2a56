// The chunker and a 20-chunk run, measured in Chromium on the served page.
//  1. chunks() on 100,000 and 1,000,000 characters, and the whole text change
//     (counter, hint, storage, cost line) on 100,000, beside one pass of the part
//     pattern over the same text (the least any chunker must do) and a 16 ms frame.
//  2. A run of 20 chunks against the fake service, from the confirming click to the
//     result row, beside the sum of the service's answer times as the page saw them
//     (resource timing of the 20 requests), for the three ways a run can end: MP3
//     parts back to back, WAV parts decoded and joined, and WAV parts with a simulated
//     service delay per answer.
// Usage: node bench/chunks-and-runs.mjs   (SONNELO_WEB: a built web tree, else one is built)
import { FakeElevenLabs, startBench } from '../tests/page/e2e/bench/index.mjs';
import { ANNA, smallModel } from '../tests/page/e2e/speech-helpers.mjs';

const REPS = 7;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const f1 = (x) => x.toFixed(1).padStart(8);

// German prose of about n characters: sentences of varied length, some line breaks.
function prose(n) {
  const words = ['Sonnelo', 'liest', 'den', 'Text', 'ruhig', 'und', 'klar', 'vor', 'damit', 'jeder', 'Satz', 'gut', 'ankommt', 'Stimme', 'Voiceover'];
  let out = '', i = 0;
  while (out.length < n) {
    const len = 4 + (i * 7) % 19;
    const s = Array.from({ length: len }, (_, k) => words[(i + k * 3) % words.length]).join(' ');
    out += s[0].toUpperCase() + s.slice(1) + ['. ', '! ', '? ', '.\n', '… '][i % 5];
    i++;
  }
  return out.slice(0, n);
}

async function chunkFigures(bench) {
  const s = await bench.open({ key: true, storage: { 'snl-voice': ANNA } });
  await s.page.waitForFunction(() => $('model').options.length > 0);
  console.log('chunks() in Chromium, median of ' + REPS + ' (ms)     chunker  one pattern pass');
  for (const [n, max] of [[100000, 3000], [100000, 10000], [1000000, 3000], [1000000, 10000]]) {
    const r = await s.page.evaluate(([text, max, reps]) => {
      const time = (fn) => { const t0 = performance.now(); fn(); return performance.now() - t0; };
      const ch = [], pass = [];
      let count = 0;
      for (let i = 0; i < reps; i++) {
        ch.push(time(() => { count = chunks(text, max).length; }));
        pass.push(time(() => text.match(PART_RE)));
      }
      const med = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      return { ch: med(ch), pass: med(pass), count };
    }, [prose(n), max, REPS]);
    console.log(`  ${String(n).padStart(9)} characters, limit ${String(max).padStart(5)} (${String(r.count).padStart(3)} chunks) ${f1(r.ch)} ${f1(r.pass)}`);
  }
  const typing = await s.page.evaluate(([text, reps]) => {
    $('model').value = 'eleven_v3';
    modelChanged();
    const t = $('txt');
    const xs = [];
    for (let i = 0; i < reps; i++) {
      t.value = text + 'abcdefg'.slice(0, i % 7);
      const t0 = performance.now();
      textChanged();
      xs.push(performance.now() - t0);
    }
    return { ms: xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)], hint: $('cntHint').textContent };
  }, [prose(100000), REPS * 3]);
  console.log(`  text change on 100,000 characters (Eleven v3, "${typing.hint}"): ${typing.ms.toFixed(1)} ms  (one frame: 16.0 ms)`);
  await s.close();
}

// One run of 20 chunks; answers the click-to-row time and the summed request times.
async function runFigure(bench, { fmt, tier, delay }) {
  const el = new FakeElevenLabs({ tier, models: [smallModel('eleven_flash_v2_5', 500)] });
  el.delay = delay;
  // Twenty paragraphs of 480 characters: two never share a chunk of 500.
  const text = Array.from({ length: 20 }, () => prose(480)).join('\n');
  const s = await bench.open({ key: true, el, storage: { 'snl-voice': ANNA, 'snl-text': text, 'snl-fmt': fmt } });
  await s.page.waitForFunction(() => $('model').options.length > 0 && !$('bal').hidden);
  await s.page.evaluate(() => {
    performance.setResourceTimingBufferSize(1000);
    performance.clearResourceTimings();
    const add = window.addResult;
    window.addResult = async (...a) => { const row = await add(...a); window.__end = performance.now(); return row; };
    document.addEventListener('click', (e) => { if (e.target.closest('.cyes')) window.__start = performance.now(); }, true);
  });
  await s.page.click('#go');
  const what = await s.page.textContent('.cmodal .cwhat');
  await s.page.click('.cmodal .cyes');
  await s.page.waitForFunction(() => window.__end, null, { timeout: 120000 });
  const r = await s.page.evaluate(() => {
    const tts = performance.getEntriesByType('resource').filter((e) => e.name.includes('/v1/text-to-speech/'));
    const gaps = tts.slice(1).reduce((a, e, i) => a + e.startTime - tts[i].responseEnd, 0);
    return {
      total: window.__end - window.__start, n: tts.length,
      service: tts.reduce((a, e) => a + e.responseEnd - e.startTime, 0),
      gaps, tail: window.__end - tts.at(-1).responseEnd,
    };
  });
  await s.close();
  return { ...r, what };
}

async function runFigures(bench) {
  console.log('\n20-chunk run, click to result row (ms), median of 3');
  console.log('  (page: between requests, and from the last answer to the row: join, WAV, waveform)');
  console.log(''.padEnd(42) + '   total  service     page  page share  between  last-to-row');
  const cases = [['MP3 parts back to back', 'mp3', 'creator', 0], ['WAV parts decoded and joined', 'wav', 'pro', 0],
    ['WAV parts, service 400 ms per answer', 'wav', 'pro', 400]];
  await runFigure(bench, { fmt: 'mp3', tier: 'creator', delay: 0 }); // fills the fake's MP3 cache
  for (const [name, fmt, tier, delay] of cases) {
    const xs = [];
    for (let i = 0; i < 3; i++) xs.push(await runFigure(bench, { fmt, tier, delay }));
    const total = median(xs.map((x) => x.total));
    const service = median(xs.map((x) => x.service));
    if (xs.some((x) => x.n !== 20)) throw new Error('expected 20 requests: ' + xs.map((x) => x.n) + ' ' + xs[0].what);
    const share = ((total - service) / total * 100).toFixed(1).padStart(9);
    console.log(`  ${name.padEnd(40)} ${f1(total)} ${f1(service)} ${f1(total - service)} ${share} % ${f1(median(xs.map((x) => x.gaps)))} ${f1(median(xs.map((x) => x.tail)))}`);
  }
}

const bench = await startBench();
try {
  await chunkFigures(bench);
  await runFigures(bench);
} finally {
  await bench.close();
}

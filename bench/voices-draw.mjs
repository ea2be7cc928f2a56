// The voice browser with 1,000 own voices, measured in Chromium on the served page:
//  1. the first opening of the voices view after a page load until the list is laid
//     out, median of 5;
//  2. a keystroke in the own-voices search until the filtered list is laid out
//     (broad and narrow queries in turn), median of 20;
// each beside the same rows drawn by the simplest loop: one innerHTML string of
// escaped rows, filtered the same way, with no players, stars or handlers.
// Goals: a keystroke within one frame (16 ms), opening within 50 ms.
// Usage: node bench/voices-draw.mjs   (SONNELO_WEB: a built web tree, else one is built)
import { manyVoices } from '../tests/fakes/elevenlabs-data.mjs';
import { FakeElevenLabs, startBench } from '../tests/page/e2e/bench/index.mjs';

const REPS = 20;
const QUERIES = ['e', 'stimme 1', '', 'ruhig', 'stimme 42', 'beschreibung', 'x'];

const bench = await startBench();
const s = await bench.open({ key: true, el: new FakeElevenLabs({ voices: manyVoices(1000) }) });
await s.page.waitForFunction(() => MINE.length === 1000);

// The first opening after a page load, when no row has been made yet.
const opens = [];
for (let i = 0; i < 5; i++) {
  if (i) await s.reload();
  await s.page.waitForFunction(() => MINE.length === 1000 && $('model').options.length > 0);
  opens.push(await s.page.evaluate(async () => {
    await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    const t0 = performance.now();
    showView('voices');
    $('vlist').lastElementChild.getBoundingClientRect();
    return performance.now() - t0;
  }));
}

const figures = await s.page.evaluate(async ([reps, queries]) => {
  const med = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const laidOut = () => $('vlist').lastElementChild?.getBoundingClientRect();
  const frame = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
  const timed = async (fn) => { await frame(); const t0 = performance.now(); await fn(); laidOut(); return performance.now() - t0; };

  // The reference: one string of escaped rows of the same shape.
  const simple = (list) => {
    $('vlist').innerHTML = list.map((v) => '<div class="vrow"><button class="play">' + PLAY + '</button><div class="av s">'
      + esc(initials(v.name)) + '</div><div class="nm"><b>' + esc(v.name) + '</b><p>' + esc(v.description || '')
      + '</p><div class="pills">' + labelsOf(v).map((l) => '<span class="pill">' + esc(l) + '</span>').join('')
      + '</div></div><div class="act"><button class="star">★</button><button class="btn p">Verwenden</button></div></div>').join('');
  };
  const simpleFilter = (q) => MINE.filter((v) => !q || [v.name, v.description, ...Object.values(v.labels || {})].join(' ').toLowerCase().includes(q));

  showView('voices');
  const key = [];
  for (let i = 0; i < reps; i++) {
    const q = queries[i % queries.length];
    key.push(await timed(() => new Promise((ok) => {
      $('vq').value = q;
      $('vq').dispatchEvent(new Event('input'));
      setTimeout(ok, 0);
    })));
  }
  const openRef = [], keyRef = [];
  for (let i = 0; i < 5; i++) {
    $('vlist').replaceChildren();
    openRef.push(await timed(() => simple(simpleFilter(''))));
  }
  for (let i = 0; i < reps; i++) keyRef.push(await timed(() => simple(simpleFilter(queries[i % queries.length]))));
  return { openRef: med(openRef), key: med(key), keyRef: med(keyRef) };
}, [REPS, QUERIES]);
figures.open = opens.sort((a, b) => a - b)[2];

const f1 = (x) => x.toFixed(1).padStart(7);
console.log('voice browser, 1,000 own voices, Chromium (ms)     page  simplest loop  goal');
console.log(`  open the view to a laid-out list        ${f1(figures.open)} ${f1(figures.openRef)}        50`);
console.log(`  keystroke to the filtered list (med 20) ${f1(figures.key)} ${f1(figures.keyRef)}        16`);
await s.close();
await bench.close();

// Price list, exchange rate and the cost texts as the page loads them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { FakeExchange, startBench } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

// Opens the page and loads it again with a counter of fw-prices that is in place
// before the page's own script runs.
async function openCounting(fx) {
  const s = await bench.open({ fx });
  await s.context.addInitScript(() => {
    window.__fwPrices = 0;
    document.addEventListener('fw-prices', () => { window.__fwPrices += 1; });
  });
  await s.reload();
  return s;
}

async function settled(s) {
  await s.page.waitForFunction(() => window.__fwPrices >= 1);
  await s.page.waitForTimeout(300);
  return s.page.evaluate(() => ({
    fired: window.__fwPrices,
    fx: $('fx').textContent,
    dCost: $('dCost').innerHTML,
    live: PRICE.fxLive,
    rate: PRICE.fx,
  }));
}

const exchange = (o, fail) => {
  const fx = new FakeExchange(o);
  if (fail) fx.fail(/\/latest\?/, fail);
  return fx;
};

const DESIGN = (eur) => `Kosten pro Durchgang: <b>ca. ${eur} €</b> · ≈ 1.000 Credits (Schätzung, ElevenLabs berechnet Voice Design pauschal)`;
const GUESS = 'Kurs geschätzt: 1 $ ≈ 0,86 € · Tarifpreise vom 30.10.2026 · Tarif creator';

const cases = [
  ['the rate service answers', exchange({ rate: 0.9234, date: '2026-12-11' }), true, 0.9234,
    '1 $ = 0,923 € (EZB, 11.12.2026) · Tarifpreise vom 30.10.2026 · Tarif creator', DESIGN('0,17')],
  ['the rate service fails', exchange({}, 'drop'), false, 0.86, GUESS, DESIGN('0,16')],
  ['the rate service answers 500 without JSON', exchange({}, '500-no-json'), false, 0.86, GUESS, DESIGN('0,16')],
  ['the answer has no EUR rate', exchange({ rate: undefined }), false, 0.86, GUESS, DESIGN('0,16')],
  ['the rate is 0', exchange({ rate: 0 }), false, 0.86, GUESS, DESIGN('0,16')],
];

for (const [name, fx, live, rate, line, design] of cases) {
  test(`${name}: fw-prices fires once and the texts follow`, async () => {
    const s = await openCounting(fx);
    try {
      assert.deepEqual(await settled(s), { fired: 1, fx: line, dCost: design, live, rate });
      assert.equal(fx.requests.at(-1).query.from, 'USD');
      assert.equal(fx.requests.at(-1).query.to, 'EUR');
    } finally {
      await s.close();
    }
  });
}

test('the price list is fetched fresh from the built-in files', async () => {
  const s = await bench.open({});
  try {
    const seen = [];
    s.page.on('request', (r) => { if (r.url().includes('kestrin-prices')) seen.push(r.url()); });
    await s.reload();
    await s.page.waitForFunction(() => PRICE.list !== null);
    assert.equal(seen.length, 1);
    assert.equal(new URL(seen[0]).pathname, '/assets/kestrin-prices.json');
    assert.equal(await s.page.evaluate(() => P$().elevenlabs.updated), '2026-10-30');
  } finally {
    await s.close();
  }
});

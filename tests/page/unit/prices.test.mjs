// Price list, exchange rate, amounts and the cost texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { evalIn, plain, REPO } from './page-scope.mjs';
import { shellPage, fakeEl } from './client-page.mjs';

process.env.TZ = 'Europe/Berlin';
const SHIPPED = readFileSync(join(REPO, 'dist', 'assets', 'kestrin-prices.json'), 'utf8');

// answers: { fx: Response factory or 'drop', list: ... }
function pricePage({ fx = 'drop', list = () => new Response(SHIPPED), mult, text = '' } = {}) {
  const elements = { cost: fakeEl(), fx: fakeEl(), dCost: fakeEl(), txt: fakeEl({ value: text }) };
  const fetch = (url) => {
    const a = url.includes('latest?from=USD&to=EUR') ? fx : url === '../assets/kestrin-prices.json' ? list : 'drop';
    if (a === 'drop') throw new TypeError('Failed to fetch');
    return a();
  };
  const globals = mult === undefined ? {} : { curModel: () => ({ mult }) };
  const page = shellPage({ fetch, elements, globals });
  let fired = 0;
  page.document.addEventListener('fw-prices', () => fired++);
  return { ...page, elements, fired: () => fired, PRICE: evalIn(page.scope, 'PRICE'), ready: evalIn(page.scope, 'priceReady') };
}

const rate = (body, status = 200) => () => new Response(JSON.stringify(body), { status });

test('money: three decimals below 0.1, else two, decimal comma, no grouping', () => {
  const { scope } = pricePage();
  const cases = [[0, '0,000'], [0.0516, '0,052'], [0.0995, '0,100'], [0.1, '0,10'], [0.125, '0,13'],
    [0.155, '0,15'], [1.72, '1,72'], [1234.5, '1234,50'], [0.0005, '0,001']];
  for (const [eur, text] of cases) assert.equal(scope.money(eur), text, String(eur));
});

test('the exchange rate: used only when it is a positive finite number', async (t) => {
  const cases = [
    ['answers well', rate({ date: '2026-12-11', rates: { EUR: 0.9234 } }), 0.9234, true, '2026-12-11'],
    ['answers well with status 500', rate({ date: '2026-12-11', rates: { EUR: 0.9 } }, 500), 0.9, true, '2026-12-11'],
    ['fails', 'drop', 0.86, false, ''],
    ['no EUR rate', rate({ date: '2026-12-11', rates: {} }), 0.86, false, ''],
    ['rate 0', rate({ date: '2026-12-11', rates: { EUR: 0 } }), 0.86, false, ''],
    ['negative rate', rate({ date: '2026-12-11', rates: { EUR: -0.9 } }), 0.86, false, ''],
    ['rate as text', rate({ date: '2026-12-11', rates: { EUR: '0.9' } }), 0.86, false, ''],
    ['rate null', rate({ date: '2026-12-11', rates: { EUR: null } }), 0.86, false, ''],
    ['no JSON', () => new Response('<html>'), 0.86, false, ''],
  ];
  for (const [name, fx, want, live, date] of cases) {
    await t.test(name, async () => {
      const p = pricePage({ fx });
      await p.ready;
      assert.deepEqual([p.PRICE.fx, p.PRICE.fxLive, p.PRICE.fxDate], [want, live, date]);
      assert.equal(p.fired(), 1);
    });
  }
});

test('the price list: the file when it loads, else the built-in list', async (t) => {
  const cases = [
    ['shipped file', () => new Response(SHIPPED), '2026-10-17'],
    ['404', () => new Response('nope', { status: 404 }), '2026-10-26'],
    ['no JSON', () => new Response('{'), '2026-10-26'],
    ['JSON null', () => new Response('null'), '2026-10-26'],
    ['JSON list', () => new Response('[1]'), '2026-10-26'],
    ['no connection', 'drop', '2026-10-26'],
  ];
  for (const [name, list, updated] of cases) {
    await t.test(name, async () => {
      const p = pricePage({ list });
      assert.equal(p.PRICE.list, null);
      assert.equal(evalIn(p.scope, 'P$()'), evalIn(p.scope, 'PRICE_FALLBACK'), 'the built-in list while pending');
      await p.ready;
      assert.equal(evalIn(p.scope, 'P$().updated'), updated);
      assert.equal(p.fired(), 1);
    });
  }
});

test('fw-prices fires once, after both loads, whatever they answer', async () => {
  let release;
  const p = pricePage({ fx: () => new Promise((r) => { release = () => r(new Response('{"rates":{"EUR":0.9}}')); }) });
  await new Promise((r) => setTimeout(r, 20));
  assert.equal(p.fired(), 0, 'not before the rate has settled');
  release();
  await p.ready;
  await new Promise((r) => setTimeout(r, 20));
  assert.equal(p.fired(), 1);
  assert.equal(p.elements.fx.textContent.startsWith('1 $ = 0,900 €'), true, 'the event redraws the cost texts');
});

test('the shipped file carries the built-in tiers, in the same order', async () => {
  const p = pricePage();
  const file = JSON.parse(SHIPPED);
  assert.deepEqual(Object.entries(file.elevenlabs.tiers), Object.entries(plain(evalIn(p.scope, 'PRICE_FALLBACK.elevenlabs.tiers'))));
  assert.equal(file.elevenlabs.voice_design_credits, 1000);
});

test('rate line: live or estimated, with the tier prices\' date', async (t) => {
  const cases = [
    ['estimated, shipped list', 'drop', () => new Response(SHIPPED), 'Kurs geschätzt: 1 $ ≈ 0,86 € · Tarifpreise vom 30.10.2026'],
    ['estimated, no list', 'drop', 'drop', 'Kurs geschätzt: 1 $ ≈ 0,86 € · Tarifpreise vom 26.10.2026'],
    ['live', rate({ date: '2026-12-01', rates: { EUR: 0.91234 } }), () => new Response(SHIPPED),
      '1 $ = 0,912 € (EZB, 1.12.2026) · Tarifpreise vom 30.10.2026'],
    ['list without elevenlabs date', 'drop', () => new Response('{"updated":"2026-10-17"}'),
      'Kurs geschätzt: 1 $ ≈ 0,86 € · Tarifpreise vom 17.10.2026'],
  ];
  for (const [name, fx, list, text] of cases) {
    await t.test(name, async () => {
      const p = pricePage({ fx, list });
      await p.ready;
      assert.equal(p.scope.fxText(), text);
      assert.equal(p.elements.fx.textContent, text + ' · Tarif creator');
    });
  }
});

test('dates keep their calendar day west of Greenwich', async () => {
  process.env.TZ = 'America/Los_Angeles';
  try {
    const p = pricePage({ fx: rate({ date: '2026-12-01', rates: { EUR: 0.9 } }) });
    await p.ready;
    assert.equal(p.scope.fxText(), '1 $ = 0,900 € (EZB, 1.12.2026) · Tarifpreise vom 30.10.2026');
  } finally {
    process.env.TZ = 'Europe/Berlin';
  }
});

test('cost line of the text at the creator tier and the estimated rate', async (t) => {
  const cases = [
    ['empty', '', 1, 'Kosten: Text eingeben, dann siehst du den Preis'],
    ['spaces only', '   \n ', 1, 'Kosten: Text eingeben, dann siehst du den Preis'],
    ['1000 characters', 'a'.repeat(1000), 1, 'Kosten: <b>ca. 0,16 €</b> · ≈ 1.000 Credits'],
    ['100 characters', 'a'.repeat(100), 1, 'Kosten: <b>ca. 0,016 €</b> · ≈ 100 Credits'],
    ['3 characters at 0.5', 'abc', 0.5, 'Kosten: <b>ca. 0,000 €</b> · ≈ 2 Credits'],
    ['100 characters at 1.1', 'a'.repeat(100), 1.1, 'Kosten: <b>ca. 0,017 €</b> · ≈ 110 Credits'],
    ['UTF-16 units', ' 😀😀 ', 1, 'Kosten: <b>ca. 0,001 €</b> · ≈ 4 Credits'],
  ];
  for (const [name, text, mult, line] of cases) {
    await t.test(name, async () => {
      const p = pricePage({ text, mult });
      await p.ready;
      assert.equal(p.elements.cost.innerHTML, line);
    });
  }
});

test('cost texts at the free tier and the design line', async () => {
  const p = pricePage({ text: 'a'.repeat(500) });
  await p.ready;
  assert.equal(p.elements.dCost.innerHTML,
    'Kosten pro Durchgang: <b>ca. 0,16 €</b> · ≈ 1.000 Credits (Schätzung, ElevenLabs berechnet Voice Design pauschal)');
  evalIn(p.scope, 'SUB').tier = 'free';
  p.scope.price();
  assert.equal(p.elements.cost.innerHTML, 'Kosten: <b>ca. 0,000 €</b> · ≈ 500 Credits');
  assert.match(p.elements.fx.textContent, / · Tarif free$/);
});

test('a list without usable tiers or design credits falls back to the built-in ones', async () => {
  const list = () => new Response(JSON.stringify({ elevenlabs: { tiers: 'x', voice_design_credits: 0 } }));
  const p = pricePage({ list });
  await p.ready;
  assert.deepEqual(Object.keys(p.scope.TIERS()), ['free', 'starter', 'creator', 'pro', 'scale', 'business']);
  assert.match(p.elements.dCost.innerHTML, /≈ 1\.000 Credits/);
  assert.match(p.scope.fxText(), /Tarifpreise vom 26\.10\.2026$/);
});

// The ElevenLabs client and the balance box against the fake service.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { FakeElevenLabs, startBench } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const box = (page) => page.evaluate(() => ({
  shown: !$('bal').hidden,
  title: $('balT').innerHTML,
  bar: $('balB').style.width,
  text: $('balS').textContent,
  left: SUB.left,
  limit: SUB.limit,
  tier: SUB.tier,
}));

async function loaded(page) {
  await page.waitForFunction(() => !$('bal').hidden);
  return box(page);
}

describe('balance box', () => {
  // Fake account, what the box shows, and the account state behind it.
  const cases = [
    ['creator', { tier: 'creator', limit: 121000, count: 12500, resetUnix: 1767225600 },
      { title: 'Guthaben · Tarif <b>creator</b>', bar: '90%', text: '108.500 von 121.000 Credits übrig · neu ab 1.1.2026', left: 108500, limit: 121000, tier: 'creator' }],
    ['over the limit, tier in capitals', { tier: 'PRO', limit: 1000, count: 1500, resetUnix: 0 },
      { title: 'Guthaben · Tarif <b>PRO</b>', bar: '0%', text: '0 von 1.000 Credits übrig', left: 0, limit: 1000, tier: 'pro' }],
    // No limit from the service: the box shows 0 of 0, but the balance stays unknown so no run is refused.
    ['no limit', { tier: 'enterprise', limit: undefined, count: 7, resetUnix: 1767225600 },
      { title: 'Guthaben · Tarif <b>enterprise</b>', bar: '0%', text: '0 von 0 Credits übrig · neu ab 1.1.2026', left: null, limit: 0, tier: 'creator' }],
    ['hostile tier name', { tier: '<img src=x onerror="window.__hit=1">', limit: 10, count: 0, resetUnix: 0 },
      { title: 'Guthaben · Tarif <b>&lt;img src=x onerror="window.__hit=1"&gt;</b>', bar: '100%', text: '10 von 10 Credits übrig', left: 10, limit: 10, tier: 'creator' }],
  ];
  for (const [name, account, want] of cases) {
    test(name, async () => {
      const fake = new FakeElevenLabs();
      Object.assign(fake.state, account);
      const s = await bench.open({ key: true, el: fake });
      try {
        assert.deepEqual(await loaded(s.page), { shown: true, ...want });
        assert.equal(await s.page.evaluate(() => window.__hit), undefined);
      } finally {
        await s.close();
      }
    });
  }

  test('a failed reload hides the box and keeps the last known balance', async () => {
    const s = await bench.open({ key: true });
    try {
      await loaded(s.page);
      for (const kind of ['500-message', '401', 'drop']) {
        s.el.fail('GET /v1/user/subscription', kind, 1);
        await s.page.evaluate(() => loadSub());
        const b = await box(s.page);
        assert.deepEqual([b.shown, b.left, b.limit], [false, 108500, 121000], kind);
        await s.page.evaluate(() => loadSub());
        assert.equal((await box(s.page)).shown, true);
      }
      assert.deepEqual(s.errors, []);
    } finally {
      await s.close();
    }
  });

  test('without a key the setup screen shows and no balance is asked for', async () => {
    const s = await bench.open({});
    try {
      assert.equal(await s.page.evaluate(() => $('bal').hidden), true);
      assert.equal(s.el.calls('GET /v1/user/subscription').length, 0);
    } finally {
      await s.close();
    }
  });
});

describe('client', () => {
  let s;
  before(async () => { s = await bench.open({ key: true }); });
  after(async () => { await s?.close(); });

  const call = (path, opt) => s.page.evaluate(([p, o]) => el(p, o).then(
    (r) => ({ status: r.status }),
    (e) => ({ message: e.message, status: e.status, raw: e.raw, shown: fmtErr(e) })), [path, opt]);

  test('the service\'s error shapes become one sentence each', async () => {
    const path = '/v1/models';
    const cases = [
      ['401', 'Der ElevenLabs-Key wurde abgelehnt.', 401, 'Invalid API key'],
      ['401-permission', 'Deinem ElevenLabs-Key fehlt eine Berechtigung: The API key you used is missing the permission text_to_speech to execute this operation.', 401],
      ['quota', 'Der ElevenLabs-Key wurde abgelehnt.', 401],
      ['402', 'Nicht genug Guthaben im ElevenLabs-Konto.', 402, 'Payment required'],
      ['429', 'ElevenLabs meldet: Too many concurrent requests.', 429],
      ['500-message', 'ElevenLabs meldet: Something went wrong on our side.', 500],
      ['500-status', 'ElevenLabs meldet: server_overloaded', 500],
      ['500-text', 'ElevenLabs meldet: The server is overloaded.', 500],
      ['500-array', 'ElevenLabs meldet: field required; unknown model', 500],
      ['500-array-empty', 'ElevenLabs meldet: {"detail":[]}', 500],
      ['500-no-detail', 'ElevenLabs meldet: {"error":"backend unavailable"}', 500],
      ['500-no-json', 'ElevenLabs meldet: Internal Server Error', 500],
      ['format', 'ElevenLabs meldet: The output format  is not available on your subscription tier. Please upgrade.', 403],
    ];
    for (const [kind, message, status, raw] of cases) {
      s.el.fail(`GET ${path}`, kind, 1);
      const got = await call(path);
      assert.equal(got.message, message, kind);
      assert.equal(got.status, status, kind);
      assert.equal(got.shown, message, kind);
      if (raw) assert.equal(got.raw, raw, kind);
    }
  });

  test('a dropped connection reaches the status line as the no-connection sentence', async () => {
    s.el.fail('GET /v1/models', 'drop', 1);
    const got = await call('/v1/models');
    assert.equal(got.status, undefined);
    assert.equal(got.shown, 'Keine Verbindung zu ElevenLabs (Internet oder Browser blockiert die Anfrage).');
  });

  test('JSON bodies go out with their type and the key', async () => {
    const got = await call('/v1/voices/v1/settings/edit', { method: 'POST', json: { stability: 0.5, similarity_boost: 0.75 } });
    const rec = s.el.last('POST /v1/voices/');
    assert.equal(rec.headers['content-type'], 'application/json');
    assert.deepEqual(rec.json, { stability: 0.5, similarity_boost: 0.75 });
    assert.ok(rec.headers['xi-api-key'].startsWith('sk_'));
    assert.ok(got.status === 200 || got.status === 404, JSON.stringify(got));
  });
});

// Key forms, the key list and the setup screen against the fakes, with the store
// shared by other apps of the family.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { FAKE_KEY, OPENAI_KEY, keyEntry, startBench, storageOf, until } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const keysIn = async (page) => JSON.parse((await storageOf(page))['fw-api-keys'] ?? 'null');
const shown = (page, id) => page.evaluate((i) => !document.getElementById(i).hidden, id);

// Submits one key in the form inside `root` and answers the settled status line.
async function submit(page, root, { p, key, label = '', enter = false }) {
  const form = page.locator(`${root} .kform`).last();
  await form.locator('.kp').selectOption(p);
  await form.locator('.kl').fill(label);
  await form.locator('.kk').fill(key);
  if (enter) await form.locator('.kk').press('Enter');
  else await form.locator('.kgo').click();
  const line = form.locator('.km, .msg').last();
  await page.waitForFunction((n) => n.textContent && n.textContent !== 'Prüfe Key …', await line.elementHandle());
  return { text: await line.textContent(), cls: await line.getAttribute('class'), kk: await form.locator('.kk').inputValue() };
}

// Console lines of the page, to prove that no key is ever written there.
function consoleOf(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  return lines;
}

describe('setup screen', () => {
  test('the form\'s checks and texts, then the first ElevenLabs key starts the studio', async () => {
    const s = await bench.open({ clock: true });
    const logged = consoleOf(s.page);
    try {
      assert.equal(await shown(s.page, 'setup'), true);
      assert.equal(await shown(s.page, 'app'), false);
      const form = s.page.locator('#setup .kform');
      assert.equal(await form.locator('.kgo').textContent(), 'Speichern und starten');
      assert.equal(await form.locator('.kx').count(), 0);
      assert.equal(await form.locator('.kk').getAttribute('placeholder'), 'sk_…');
      assert.equal(await form.locator('.kh').textContent(), 'Key holen: elevenlabs.io/app/settings/api-keys · wird in dieser App genutzt');
      await form.locator('.kp').selectOption('openai');
      assert.equal(await form.locator('.kk').getAttribute('placeholder'), 'sk-…');
      assert.equal(await form.locator('.kh').textContent(),
        'Key holen: platform.openai.com/api-keys · wird gespeichert und von anderen Kestrin-Apps genutzt');
      assert.deepEqual(await form.locator('.kh a').evaluate((a) => [a.href, a.target, a.rel]),
        ['https://platform.openai.com/api-keys', '_blank', 'noopener noreferrer']);
      assert.deepEqual(await form.locator('.kp optgroup').evaluateAll((gs) => gs.map((g) => [g.label, g.children.length])),
        [['Für diese App', 1], ['Bild & Video', 8], ['Stock (kostenlos)', 3], ['Text & KI', 1]]);

      s.el.fail('GET /v1/user', '500-message', 1);
      const cases = [
        { p: 'elevenlabs', key: '  sk_1234  ', text: 'Bitte einen gültigen API-Key einfügen.', cls: 'msg err', checks: 0 },
        { p: 'elevenlabs', key: 'a1b2c3d4e5f6a7b8', text: 'Der ElevenLabs-Key beginnt mit „sk_“. Bitte den Key selbst einfügen, nicht die Key-ID.', cls: 'msg err', checks: 0 },
        { p: 'openai', key: 'sk-refused000000', text: 'Dieser Key wird von OpenAI abgelehnt. Bitte prüfen.', cls: 'msg err', checks: 1, kept: true },
        { p: 'google', key: 'AIzaSyBench000000', label: 'Gemini privat', enter: true, text: '✓ Google Gemini-Key gespeichert. Für diese App brauchst du noch einen Key von ElevenLabs.', cls: 'msg ok', checks: 0 },
        { p: 'openai', key: OPENAI_KEY, text: '✓ OpenAI-Key gespeichert und geprüft. Für diese App brauchst du noch einen Key von ElevenLabs.', cls: 'msg ok', checks: 1 },
        // The service cannot answer the check: the key is stored unchecked.
        { p: 'elevenlabs', key: FAKE_KEY, text: '✓ ElevenLabs-Key gespeichert.', cls: 'msg ok', checks: 1 },
      ];
      for (const c of cases) {
        const before = s.el.calls('GET /v1/user').length + s.openai.requests.length;
        const got = await submit(s.page, '#setup', c);
        assert.deepEqual([got.text, got.cls], [c.text, c.cls], c.key);
        assert.equal(s.el.calls('GET /v1/user').length + s.openai.requests.length - before, c.checks, `requests for ${c.key}`);
        assert.equal(got.kk, c.kept || c.checks === 0 && c.cls.includes('err') ? c.key : '', `key field after ${c.key}`);
        if (c.p !== 'elevenlabs') {
          await s.page.clock.runFor(800);
          assert.equal(await shown(s.page, 'setup'), true, 'a key of another provider keeps the setup screen');
        }
      }
      assert.equal(s.el.last('GET /v1/user').headers['xi-api-key'], FAKE_KEY);
      await s.page.clock.runFor(650);
      assert.equal(await shown(s.page, 'setup'), true, 'not before 700 ms');
      await s.page.clock.runFor(100);
      await s.page.waitForFunction(() => !document.getElementById('app').hidden);
      assert.equal(await shown(s.page, 'setup'), false);
      const stored = await keysIn(s.page);
      assert.deepEqual(stored.map((e) => [e.p, e.key, e.label]), [
        ['google', 'AIzaSyBench000000', 'Gemini privat'],
        ['openai', OPENAI_KEY, 'OpenAI'],
        ['elevenlabs', FAKE_KEY, 'ElevenLabs'],
      ]);
      assert.equal(new Set(stored.map((e) => e.id)).size, 3);
      assert.deepEqual(logged.filter((l) => stored.some((e) => l.includes(e.key))), [], 'no key in the console');
    } finally {
      await s.close();
    }
  });

  test('a store that does not parse is kept as it is, and the key is not reported stored', async () => {
    const s = await bench.open({ clock: true, storage: { 'fw-api-keys': '{"not":"a list"' } });
    try {
      assert.equal(await shown(s.page, 'setup'), true);
      const got = await submit(s.page, '#setup', { p: 'elevenlabs', key: FAKE_KEY });
      assert.equal(got.cls, 'msg err');
      assert.match(got.text, /^Der Key wurde nicht gespeichert\. .*nicht lesen kann/);
      assert.equal(got.kk, FAKE_KEY, 'the key stays in its field');
      await s.page.clock.runFor(1000);
      assert.equal(await shown(s.page, 'setup'), true);
      assert.equal((await storageOf(s.page))['fw-api-keys'], '{"not":"a list"');
    } finally {
      await s.close();
    }
  });
});

// Entries of the family's other apps: a provider this page does not know and one it does.
const FOREIGN = { id: 'zz1', p: 'midjourney', key: 'mj-0123456789abcdef', label: 'Bilder', extra: { keep: true } };
const GOOGLE = { id: 'zz2', p: 'google', key: 'AIzaSyOther0123456', label: '<img src=x onerror="window.__hit=1">' };

describe('key list', () => {
  test('shows keys masked and labels as text; add and delete keep the other apps\' entries', async () => {
    const first = keyEntry(FAKE_KEY, 'elevenlabs', 'Erster <b>Key</b>', 'el1');
    const s = await bench.open({ clock: true, keys: [FOREIGN, GOOGLE, first] });
    const logged = consoleOf(s.page);
    try {
      await s.page.click('.side .nav[data-v="keys"]');
      const rows = () => s.page.locator('#keys .krow').evaluateAll((rs) => rs.map((r) => [
        r.className, r.querySelector('.pv').textContent, r.querySelector('.nm').textContent, r.querySelector('code').textContent]));
      assert.deepEqual(await rows(), [
        ['krow', 'ElevenLabs', 'Erster <b>Key</b>', 'sk_b…89ab'],
        ['krow other', 'Google Gemini', GOOGLE.label + ' · für andere Apps', 'AIza…3456'],
      ]);
      assert.equal(await s.page.locator('#keys img, #keys b:not(.plus b)').count(), 0, 'labels never become markup');
      assert.equal(await s.page.evaluate(() => window.__hit), undefined);
      const html = await s.page.locator('#keys').innerHTML();
      for (const e of [FOREIGN, GOOGLE, first]) assert.equal(html.includes(e.key), false, 'only masked keys on the page');

      // A second ElevenLabs key through the list's own form.
      const second = FAKE_KEY.replace('bench', 'other');
      s.el.keys.add(second);
      await s.page.click('#keys .plus');
      assert.equal(await s.page.locator('#keys .plus').count(), 0);
      assert.equal(await s.page.locator('#keys .kform .kgo').textContent(), 'Hinzufügen');
      const got = await submit(s.page, '#keys', { p: 'elevenlabs', key: second, label: 'Zweiter' });
      assert.equal(got.text, '✓ ElevenLabs-Key gespeichert und geprüft.');
      const subs = s.el.calls('GET /v1/user/subscription').length;
      await s.page.clock.runFor(900);
      await s.page.waitForFunction(() => document.querySelectorAll('#keys .krow').length === 3);
      assert.deepEqual((await rows()).map((r) => r[2]), ['Erster <b>Key</b>', 'Zweiter', GOOGLE.label + ' · für andere Apps']);
      await until(() => s.el.calls('GET /v1/user/subscription').length > subs);
      assert.equal(s.el.last('GET /v1/user/subscription').headers['xi-api-key'], FAKE_KEY, 'the first key stays in use');
      let stored = await keysIn(s.page);
      assert.deepEqual(stored.slice(0, 3), [FOREIGN, GOOGLE, first]);
      assert.equal(stored[3].key, second);

      // The first key is in use until it is deleted; then the second one is.
      await s.page.locator('#keys .krow').first().locator('.del').click();
      assert.deepEqual(await keysIn(s.page), [FOREIGN, GOOGLE, stored[3]]);
      assert.equal(await shown(s.page, 'app'), true);
      await s.page.evaluate(() => el('/v1/models').then(() => true));
      assert.equal(s.el.last('GET /v1/models').headers['xi-api-key'], second);

      // Deleting the last ElevenLabs key returns to the setup screen; other keys stay.
      await s.page.locator('#keys .krow').first().locator('.del').click();
      await s.page.waitForFunction(() => !document.getElementById('setup').hidden);
      assert.equal(await shown(s.page, 'app'), false);
      assert.deepEqual(await keysIn(s.page), [FOREIGN, GOOGLE]);
      stored = [FOREIGN, GOOGLE, first, { key: second }];
      assert.deepEqual(logged.filter((l) => stored.some((e) => l.includes(e.key))), [], 'no key in the console');
    } finally {
      await s.close();
    }
  });

  test('a store that fails to write reports it and keeps every key', async () => {
    const first = keyEntry(FAKE_KEY, 'elevenlabs', 'Erster', 'el1');
    const s = await bench.open({ clock: true, keys: [FOREIGN, first] });
    try {
      await s.context.addInitScript(() => {
        const set = Storage.prototype.setItem;
        Storage.prototype.setItem = function (k, v) {
          if (k === 'fw-api-keys') throw new DOMException('full', 'QuotaExceededError');
          return set.call(this, k, v);
        };
      });
      await s.reload();
      await s.page.click('.side .nav[data-v="keys"]');
      await s.page.locator('#keys .krow .del').click();
      const err = s.page.locator('#keys .msg.err');
      assert.equal(await err.textContent(), 'Der Key wurde nicht entfernt. Der Speicher dieses Geräts ist voll oder gesperrt.');
      assert.equal(await s.page.locator('#keys .krow').count(), 1, 'the key is still listed');
      assert.equal(await shown(s.page, 'app'), true, 'the studio stays');

      await s.page.click('#keys .plus');
      const got = await submit(s.page, '#keys', { p: 'openai', key: OPENAI_KEY });
      assert.deepEqual([got.text, got.cls, got.kk],
        ['Der Key wurde nicht gespeichert. Der Speicher dieses Geräts ist voll oder gesperrt.', 'msg err', OPENAI_KEY]);
      await s.page.clock.runFor(1000);
      assert.equal(await s.page.locator('#keys .kform').count(), 1, 'the form stays open with the key');
      assert.deepEqual(await keysIn(s.page), [FOREIGN, first]);
    } finally {
      await s.close();
    }
  });
});

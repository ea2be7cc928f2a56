// The ElevenLabs client: key header, JSON bodies, error sentences, tiers and the
// account state of a subscription answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { evalIn, plain } from './page-scope.mjs';
import { shellPage } from './client-page.mjs';

const EL1 = { id: 'e1', p: 'elevenlabs', key: 'sk_first0000000', label: 'A' };
const EL2 = { id: 'e2', p: 'elevenlabs', key: 'sk_second000000', label: 'B' };

function ok(body = '{}') {
  return () => new Response(body, { status: 200 });
}

test('requests carry the first ElevenLabs key, read anew each time', async () => {
  const { scope, toEl, localStorage } = shellPage({ keys: [EL1, EL2], fetch: ok() });
  await scope.el('/v1/models');
  assert.equal(toEl()[0].url, 'https://api.elevenlabs.io/v1/models');
  assert.equal(toEl()[0].o.headers.get('xi-api-key'), EL1.key);
  localStorage.setItem('fw-api-keys', JSON.stringify([EL2]));
  await scope.el('/v1/models');
  assert.equal(toEl()[1].o.headers.get('xi-api-key'), EL2.key);
  localStorage.setItem('fw-api-keys', '[]');
  await scope.el('/v1/models');
  assert.equal(toEl()[2].o.headers.get('xi-api-key'), '', 'no key: an empty header');
});

test('the json option becomes the body; the caller\'s options stay as they were', async () => {
  const { scope, toEl } = shellPage({ keys: [EL1], fetch: ok() });
  const opt = { method: 'POST', json: { text: 'Hallo' }, headers: { 'XI-API-KEY': 'mine', Accept: 'audio/mpeg' } };
  const r = await scope.el('/v1/x', opt);
  assert.equal(r.bodyUsed, false, 'the answer comes back unread');
  const sent = toEl()[0].o;
  assert.equal(sent.method, 'POST');
  assert.equal(sent.body, '{"text":"Hallo"}');
  assert.equal('json' in sent, false);
  assert.equal(sent.headers.get('content-type'), 'application/json');
  assert.equal(sent.headers.get('xi-api-key'), 'mine', 'the caller\'s header wins');
  assert.equal(sent.headers.get('accept'), 'audio/mpeg');
  assert.deepEqual(Object.keys(opt), ['method', 'json', 'headers']);

  const form = new FormData();
  form.append('name', 'x');
  await scope.el('/v1/voices/add', { method: 'POST', body: form });
  assert.equal(toEl()[1].o.body, form);
  assert.equal(toEl()[1].o.headers.get('content-type'), null, 'the platform sets the multipart type');
});

test('a network failure reaches the caller as the platform gave it', async () => {
  const { scope } = shellPage({ keys: [EL1] });
  await assert.rejects(scope.el('/v1/user'), (e) => e instanceof TypeError && e.message === 'Failed to fetch');
});

test('elJ parses the answer and rejects a body that is no JSON', async () => {
  const { scope } = shellPage({ keys: [EL1], fetch: (u) => new Response(u.endsWith('/a') ? '{"a":1}' : '<html>') });
  assert.deepEqual(plain(await scope.elJ('/a')), { a: 1 });
  await assert.rejects(scope.elJ('/b'), SyntaxError);
});

const json = (v) => JSON.stringify(v);
const REFUSED = 'Der ElevenLabs-Key wurde abgelehnt.';
const CREDIT = 'Nicht genug Guthaben im ElevenLabs-Konto.';
const SAYS = 'ElevenLabs meldet: ';

// status, body, status text, expected message, expected raw
const ERRORS = [
  [401, json({ detail: { status: 'invalid_api_key', message: 'Invalid API key' } }), '', REFUSED, 'Invalid API key'],
  [401, json({ detail: { status: 'missing_permissions', message: 'The key is missing the permission text_to_speech' } }), '',
    'Deinem ElevenLabs-Key fehlt eine Berechtigung: The key is missing the permission text_to_speech', 'The key is missing the permission text_to_speech'],
  [401, json({ detail: { status: 'missing_permissions', message: '' } }), '',
    'Deinem ElevenLabs-Key fehlt eine Berechtigung: missing_permissions', 'missing_permissions'],
  [401, json({ detail: { status: 'quota_exceeded', message: 'You have 3 credits left' } }), '', REFUSED, 'You have 3 credits left'],
  [402, json({ detail: 'Payment required' }), '', CREDIT, 'Payment required'],
  [400, json({ detail: { message: 'Monthly QUOTA reached' } }), '', CREDIT, 'Monthly QUOTA reached'],
  [400, json({ detail: { status: 'quota_exceeded', message: 'This request exceeds your quota, 10 credits remaining' } }), '',
    CREDIT, 'This request exceeds your quota, 10 credits remaining'],
  [422, json({ detail: [{ msg: 'field required' }, { msg: 'text too long' }] }), '', SAYS + 'field required; text too long',
    'field required; text too long'],
  [422, json({ detail: [{ loc: ['body', 'text'] }, { msg: 'y' }] }), '', SAYS + '{"loc":["body","text"]}; y', '{"loc":["body","text"]}; y'],
  [500, json({ detail: [] }), '', SAYS + '{"detail":[]}', '{"detail":[]}'],
  [500, json({ detail: {} }), '', SAYS + '{"detail":{}}', '{"detail":{}}'],
  [500, json({ detail: '' }), '', SAYS + '{"detail":""}', '{"detail":""}'],
  [500, json({ detail: 'Server kaputt' }), '', SAYS + 'Server kaputt', 'Server kaputt'],
  [500, json({ detail: { code: 7 } }), '', SAYS + '{"code":7}', '{"code":7}'],
  [500, json({ detail: 7 }), '', SAYS + '7', '7'],
  [500, json({ error: 'boom' }), '', SAYS + '{"error":"boom"}', '{"error":"boom"}'],
  [500, '<html>oops</html>', '', SAYS + 'Fehler 500', 'Fehler 500'],
  [500, 'null', '', SAYS + 'Fehler 500', 'Fehler 500'],
  [503, '', 'Service Unavailable', SAYS + 'Service Unavailable', 'Service Unavailable'],
  [429, json({ detail: { status: 'too_many_concurrent_requests', message: 'Too many concurrent requests' } }), '',
    SAYS + 'Too many concurrent requests', 'Too many concurrent requests'],
  // Not about the balance, though the words appear: a missing permission, a server fault.
  [403, json({ detail: { message: 'Insufficient permissions for this voice' } }), '',
    SAYS + 'Insufficient permissions for this voice', 'Insufficient permissions for this voice'],
  [503, json({ detail: 'insufficient capacity, please retry' }), '',
    SAYS + 'insufficient capacity, please retry', 'insufficient capacity, please retry'],
];

test('every error body becomes one sentence with status and raw', async (t) => {
  for (const [status, body, statusText, message, raw] of ERRORS) {
    await t.test(`${status} ${body || statusText}`, async () => {
      const { scope } = shellPage({ keys: [EL1], fetch: () => new Response(body, { status, statusText }) });
      await assert.rejects(scope.el('/v1/user/subscription'), (e) => {
        assert.deepEqual([e.message, e.status, e.raw], [message, status, raw]);
        return true;
      });
    });
  }
});

test('tier names map to price-list keys', () => {
  const { scope } = shellPage();
  const cases = [
    ['creator', 'creator'], ['CREATOR', 'creator'], ['Pro', 'pro'], ['professional', 'pro'],
    ['starter_2024', 'starter'], ['growing_business', 'creator'], ['business', 'business'],
    ['enterprise', 'creator'], ['trial_free', 'free'], ['', 'creator'], [undefined, 'creator'], [null, 'creator'],
  ];
  for (const [name, key] of cases) assert.equal(scope.tierKey(name), key, String(name));
});

test('dollars per credit follow the tier, with creator for an unknown one', () => {
  const { scope } = shellPage();
  const sub = evalIn(scope, 'SUB');
  const cases = [['free', 0], ['starter', 0.0002], ['creator', 22 / 121000], ['pro', 0.000165], ['nosuch', 22 / 121000]];
  for (const [tier, usd] of cases) {
    sub.tier = tier;
    assert.ok(Math.abs(scope.usdPerCredit() - usd) < 1e-12, tier);
  }
});

test('account state of a subscription answer', () => {
  const { scope } = shellPage();
  const cases = [
    [{ tier: 'creator', character_limit: 121000, character_count: 12500, next_character_count_reset_unix: 1767225600 },
      { tier: 'creator', limit: 121000, left: 108500, reset: 1767225600, shown: 108500 }],
    [{ tier: 'Pro', character_limit: 1000, character_count: 1500 }, { tier: 'pro', limit: 1000, left: 0, reset: null, shown: 0 }],
    [{ tier: 'free', character_limit: '10000', character_count: null, next_character_count_reset_unix: 0 },
      { tier: 'free', limit: 10000, left: 10000, reset: null, shown: 10000 }],
    // No limit from the service: shown as 0 of 0, but the balance stays unknown.
    [{ tier: 'creator', character_count: 5 }, { tier: 'creator', limit: 0, left: null, reset: null, shown: 0 }],
    [{ character_limit: 'lots', character_count: 5 }, { tier: 'creator', limit: 0, left: null, reset: null, shown: 0 }],
  ];
  for (const [answer, sub] of cases) assert.deepEqual(plain(scope.subOf(answer)), sub, JSON.stringify(answer));
});

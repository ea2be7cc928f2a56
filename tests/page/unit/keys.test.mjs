// The shared key store, masking, provider options and the key form's checks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, evalIn, plain } from './page-scope.mjs';
import { FakeStorage } from './fake-storage.mjs';

const FILES = ['2-shell/20-keys.js', '2-shell/22-keyform.js', '2-shell/30-client.js', '2-shell/45-service.js'];
const K = 'fw-api-keys';

function page(stored, fetch = () => { throw new Error('no request expected'); }) {
  const localStorage = new FakeStorage(stored === undefined ? {} : { [K]: stored });
  const scope = loadPage(FILES, { localStorage, fetch, Headers });
  return { scope, localStorage, KS: evalIn(scope, 'KS') };
}

const stored = (localStorage) => JSON.parse(localStorage.items.get(K));

// Entries other apps of the family keep in the same store.
const OTHERS = [
  { id: 'a1', p: 'midjourney', key: 'mj-secret-0001', label: 'MJ', extra: 1 },
  { id: 'a2', p: 'google', key: 'AIzaSyExample0001', label: 'Gemini', note: 'kept' },
  { id: 'a3', p: 'elevenlabs', key: 'sk_first000000000', label: 'Erster' },
];

test('add and remove keep entries of unknown providers and extra fields', () => {
  const { KS, localStorage } = page(JSON.stringify(OTHERS));
  assert.deepEqual(plain(KS.all().map((e) => e.id)), ['a2', 'a3']);
  const added = KS.add('elevenlabs', '  sk_second00000000  ', '');
  assert.equal(added.key, 'sk_second00000000');
  assert.equal(added.label, 'ElevenLabs');
  assert.match(added.id, /^[0-9a-z]+$/);
  assert.deepEqual(stored(localStorage), [...OTHERS, plain(added)]);
  assert.equal(KS.of('elevenlabs')[0].id, 'a3', 'the first ElevenLabs key stays the key in use');

  KS.remove('a3');
  assert.deepEqual(stored(localStorage), [OTHERS[0], OTHERS[1], plain(added)]);
  assert.equal(KS.of('elevenlabs')[0].id, added.id);
});

test('remove touches no unknown provider entry that shares the id', () => {
  const list = [{ id: 'x', p: 'unknownapp', key: 'k' }, { id: 'x', p: 'openai', key: 'sk-1234567890' }];
  const { KS, localStorage } = page(JSON.stringify(list));
  KS.remove('x');
  assert.deepEqual(stored(localStorage), [list[0]]);
});

test('a store this page cannot read reads as empty and is never written over', async (t) => {
  const cases = [
    ['no JSON', '{oops'],
    ['JSON object', '{"keys":[]}'],
    ['JSON null', 'null'],
    ['JSON number', '42'],
  ];
  for (const [name, text] of cases) {
    await t.test(name, () => {
      const { KS, localStorage } = page(text);
      assert.equal(KS.all().length, 0);
      assert.throws(() => KS.add('elevenlabs', 'sk_abcdefgh', ''), /nicht lesen kann/);
      assert.throws(() => KS.remove('a1'), /nicht lesen kann/);
      assert.equal(localStorage.items.get(K), text);
    });
  }
});

test('a missing store starts empty and takes the first key', () => {
  const { KS, localStorage } = page(undefined);
  assert.equal(KS.all().length, 0);
  const e = KS.add('openai', 'sk-abcdefgh', ' Firma ');
  assert.equal(e.label, 'Firma');
  assert.deepEqual(stored(localStorage), [plain(e)]);
});

test('a failing write or read is reported, and the store keeps its value', () => {
  const { KS, localStorage } = page(JSON.stringify(OTHERS));
  localStorage.failWrite = true;
  assert.throws(() => KS.add('elevenlabs', 'sk_abcdefgh', ''), /voll oder gesperrt/);
  assert.throws(() => KS.remove('a2'), /voll oder gesperrt/);
  assert.deepEqual(stored(localStorage), OTHERS);
  localStorage.failWrite = false;
  localStorage.failRead = true;
  assert.equal(KS.all().length, 0);
  assert.throws(() => KS.add('elevenlabs', 'sk_abcdefgh', ''), /voll oder gesperrt/);
});

test('mask shows four characters at each end only above ten characters', () => {
  const { scope } = page();
  const cases = [
    ['', '••••'],
    ['123456789', '••••'],
    ['1234567890', '••••'],
    ['12345678901', '1234…8901'],
    ['sk_abcdefghijklmnopqrstuvwxyz', 'sk_a…wxyz'],
  ];
  for (const [key, shown] of cases) assert.equal(scope.mask(key), shown, key);
});

test('provider options: the app\'s own first, then the groups in table order', () => {
  const { scope } = page();
  const groups = scope.provOptions(['elevenlabs']);
  assert.deepEqual(plain(groups.map((g) => [g.label, g.opts.length])),
    [['Für diese App', 1], ['Bild & Video', 8], ['Stock (kostenlos)', 3], ['Text & KI', 1]]);
  assert.deepEqual(plain(groups[0].opts[0]),
    { value: 'elevenlabs', text: 'ElevenLabs – Stimmen, Voiceover, Soundeffekte, Musik' });
  assert.equal(evalIn(scope, 'Object.keys(PROV).length'), 13);
});

test('key form checks before any request', () => {
  const { scope } = page();
  const cases = [
    ['openai', '1234567', 'Bitte einen gültigen API-Key einfügen.'],
    ['openai', '12345678', ''],
    ['elevenlabs', 'sk_1234', 'Bitte einen gültigen API-Key einfügen.'],
    ['elevenlabs', 'abcdef0123456789', 'Der ElevenLabs-Key beginnt mit „sk_“. Bitte den Key selbst einfügen, nicht die Key-ID.'],
    ['elevenlabs', 'sk_12345', ''],
    ['google', 'AIzaSy00', ''],
  ];
  for (const [p, key, text] of cases) assert.equal(scope.keyProblem(p, key), text, `${p} ${key}`);
});

test('success texts tell whether the key was checked and what this app still needs', () => {
  const { scope } = page();
  const use = ['elevenlabs'];
  assert.equal(scope.keyStored('elevenlabs', true, use), '✓ ElevenLabs-Key gespeichert und geprüft.');
  assert.equal(scope.keyStored('elevenlabs', null, use), '✓ ElevenLabs-Key gespeichert.');
  assert.equal(scope.keyStored('google', null, use),
    '✓ Google Gemini-Key gespeichert. Für diese App brauchst du noch einen Key von ElevenLabs.');
  assert.equal(scope.keyStored('fal', null, ['elevenlabs', 'openai']),
    '✓ fal.ai-Key gespeichert. Für diese App brauchst du noch einen Key von ElevenLabs oder OpenAI.');
});

test('key check: 2xx accepts, 401 refuses, anything else leaves it unchecked', async (t) => {
  const answers = [[200, true], [204, true], [401, false], [403, null], [500, null], ['drop', null]];
  for (const [provider, url, header] of [
    ['elevenlabs', 'https://api.elevenlabs.io/v1/user', (h) => h['xi-api-key']],
    ['openai', 'https://api.openai.com/v1/models', (h) => h.Authorization.replace('Bearer ', '')],
  ]) {
    for (const [status, want] of answers) {
      await t.test(`${provider} ${status}`, async () => {
        const seen = [];
        const { scope } = page(undefined, async (u, o) => {
          seen.push([u, header(o.headers)]);
          if (status === 'drop') throw new TypeError('Failed to fetch');
          return new Response(null, { status });
        });
        assert.equal(await scope.validateKey(provider, 'sk_test0000'), want);
        assert.deepEqual(seen, [[url, 'sk_test0000']]);
      });
    }
  }
  const { scope } = page();
  assert.equal(await scope.validateKey('google', 'AIzaSy00'), null, 'other providers: no request');
});

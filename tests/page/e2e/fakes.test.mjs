// The fakes as the page sees them: CORS with the key header, real audio for each
// format, the tier's format refusal, switchable failures and the request log.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { FAKE_KEY, OPENAI_KEY, startBench } from './bench/index.mjs';

const API = 'https://api.elevenlabs.io';
let bench;
let s;

before(async () => {
  bench = await startBench();
  s = await bench.open({ key: true });
});
after(async () => { await s?.close(); await bench?.close(); });

// Runs fetch in the page: answers { status, json | text, bytes, error }.
function call(path, init = {}, key = FAKE_KEY) {
  return s.page.evaluate(async ([url, init, key]) => {
    try {
      const r = await fetch(url, { ...init, headers: { 'xi-api-key': key, ...(init.headers || {}) } });
      const buf = new Uint8Array(await r.arrayBuffer());
      const text = new TextDecoder().decode(buf);
      let json = null;
      try { json = JSON.parse(text); } catch { json = null; }
      return { status: r.status, type: r.headers.get('content-type'), json, text, size: buf.length, head: [...buf.slice(0, 4)] };
    } catch (e) {
      return { error: String(e) };
    }
  }, [path.startsWith('http') ? path : API + path, init, key]);
}

function decodes(path, init) {
  return s.page.evaluate(async ([url, init, key]) => {
    const r = await fetch(url, { ...init, headers: { 'xi-api-key': key, 'Content-Type': 'application/json' } });
    const ab = await r.arrayBuffer();
    const ac = new OfflineAudioContext(1, 1, 44100);
    const buf = await ac.decodeAudioData(ab);
    return { duration: buf.duration, rate: buf.sampleRate };
  }, [API + path, init, FAKE_KEY]);
}

describe('fake ElevenLabs service', () => {
  test('answers the subscription with the key and refuses another key', async () => {
    const ok = await call('/v1/user/subscription');
    assert.equal(ok.status, 200);
    assert.deepEqual([ok.json.tier, ok.json.character_limit, ok.json.character_count], ['creator', 121000, 12500]);
    const no = await call('/v1/user', {}, 'sk_wrong');
    assert.equal(no.status, 401);
    assert.equal(no.json.detail.status, 'invalid_api_key');
  });

  test('sends real audio in every format the page asks for', async () => {
    const body = JSON.stringify({ text: 'Hallo Welt', model_id: 'eleven_multilingual_v2', voice_settings: {} });
    s.el.state.tier = 'pro';
    for (const f of ['wav_48000', 'wav_44100', 'wav_22050', 'mp3_44100_192', 'mp3_44100_128', 'mp3_22050_32']) {
      const d = await decodes(`/v1/text-to-speech/vAnnaDe01?output_format=${f}`, { method: 'POST', body });
      assert.ok(d.duration > 0.2, `${f} decodes`);
    }
    const pcm = await call('/v1/text-to-speech/vAnnaDe01?output_format=pcm_24000', { method: 'POST', body, headers: { 'Content-Type': 'application/json' } });
    assert.equal(pcm.status, 200);
    assert.equal(pcm.size, Math.round(24000 * (0.25 + 0.1)) * 2, 'raw 16-bit mono samples');
    assert.notDeepEqual(pcm.head, [82, 73, 70, 70], 'no RIFF header on pcm');
    s.el.state.tier = 'creator';
  });

  test('refuses formats above the tier and charges credits, logging the body', async () => {
    const body = JSON.stringify({ text: 'abc', model_id: 'eleven_flash_v2_5', voice_settings: {} });
    const headers = { 'Content-Type': 'application/json' };
    const refused = await call('/v1/text-to-speech/vAnnaDe01?output_format=wav_48000', { method: 'POST', body, headers });
    assert.equal(refused.status, 403);
    assert.match(refused.json.detail.message, /format/);
    const before = s.el.state.count;
    const ok = await call('/v1/text-to-speech/vAnnaDe01?output_format=mp3_44100_192', { method: 'POST', body, headers });
    assert.equal(ok.status, 200);
    assert.equal(s.el.state.count - before, 2, '3 characters at 0.5 round up');
    const rec = s.el.last('POST /v1/text-to-speech/vAnnaDe01');
    assert.equal(rec.json.text, 'abc');
    assert.equal(rec.query.output_format, 'mp3_44100_192');
    assert.equal(s.el.state.history[0].text, 'abc');
  });

  test('switchable failures answer once each with their shapes', async () => {
    const table = [
      ['401-permission', 401, (r) => r.json.detail.status === 'missing_permissions'],
      ['429', 429, (r) => r.json.detail.status === 'too_many_concurrent_requests'],
      ['500-array', 500, (r) => r.json.detail.length === 2],
      ['500-array-empty', 500, (r) => Array.isArray(r.json.detail) && !r.json.detail.length],
      ['500-no-json', 500, (r) => r.json === null],
      ['drop', undefined, (r) => /Failed to fetch/.test(r.error)],
    ];
    for (const [kind, status, check] of table) {
      s.el.fail('GET /v1/models', kind, 1);
      const r = await call('/v1/models');
      assert.equal(r.status, status, kind);
      assert.ok(check(r), kind);
      assert.equal((await call('/v1/models')).status, 200, `${kind} answers once`);
    }
  });

  test('reads multipart bodies of cloning', async () => {
    const r = await s.page.evaluate(async ([url, key]) => {
      const fd = new FormData();
      fd.append('name', 'Test & <b>');
      fd.append('labels', JSON.stringify({ accent: 'Ruhrpott' }));
      fd.append('files', new Blob([new Uint8Array(300)], { type: 'audio/wav' }), 'a.wav');
      fd.append('files', new Blob([new Uint8Array(200)], { type: 'audio/mpeg' }), 'b.mp3');
      const res = await fetch(`${url}/v1/voices/add`, { method: 'POST', body: fd, headers: { 'xi-api-key': key } });
      return res.json();
    }, [API, FAKE_KEY]);
    assert.match(r.voice_id, /^vClone/);
    const rec = s.el.last('POST /v1/voices/add');
    assert.equal(rec.form.name, 'Test & <b>');
    assert.deepEqual(rec.form.files.map((f) => [f.filename, f.size]), [['a.wav', 300], ['b.mp3', 200]]);
    assert.equal(s.el.state.voices[0].labels.accent, 'Ruhrpott');
  });

  test('pages the shared library and the history', async () => {
    const p0 = await call('/v1/shared-voices?page_size=30&page=0&sort=trending');
    const p2 = await call('/v1/shared-voices?page_size=30&page=2&sort=trending');
    assert.deepEqual([p0.json.voices.length, p0.json.has_more, p2.json.voices.length, p2.json.has_more], [30, true, 15, false]);
    const de = await call('/v1/shared-voices?page_size=30&page=0&language=de&gender=female');
    assert.ok(de.json.voices.every((v) => v.language === 'de' && v.gender === 'female'));
    const h = await call('/v1/history?page_size=25');
    assert.equal(h.json.history.at(-1).history_item_id, h.json.last_history_item_id);
    assert.ok(h.json.history[0].date_unix >= h.json.history.at(-1).date_unix, 'newest first');
  });
});

describe('fake exchange rate and OpenAI', () => {
  test('the rate answers and can fail', async () => {
    const r = await call('https://api.frankfurter.app/latest?from=USD&to=EUR');
    assert.equal(r.json.rates.EUR, 0.9234);
    s.fx.fail('/latest', 'drop', 1);
    assert.match((await call('https://api.frankfurter.app/latest?from=USD&to=EUR')).error, /Failed to fetch/);
  });

  test('the OpenAI model list checks the bearer key', async () => {
    const ok = await call('https://api.openai.com/v1/models', { headers: { Authorization: `Bearer ${OPENAI_KEY}` } });
    const no = await call('https://api.openai.com/v1/models', { headers: { Authorization: 'Bearer sk-nope' } });
    assert.deepEqual([ok.status, no.status], [200, 401]);
  });

  test('other outside addresses fail as offline', async () => {
    assert.match((await call('https://example.org/x')).error, /Failed to fetch/);
  });
});

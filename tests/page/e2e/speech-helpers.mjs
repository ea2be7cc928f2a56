// Helpers for the speech view's browser tests: the studio with a chosen voice and the
// fake's models, the result records a run hands to its row, and the status lines seen.
import { createHash } from 'node:crypto';
import { FAKE_KEY, FakeElevenLabs, startBench } from './bench/index.mjs';

export { FAKE_KEY, startBench };

export const ANNA = { voice_id: 'vAnnaDe01', name: 'Anna', labels: { gender: 'female', age: 'young', accent: 'german', language: 'de', use_case: 'narrative_story' }, preview_url: 'https://storage.elevenlabs.test/previews/vAnnaDe01.mp3', category: 'premade' };
export const BERND = { voice_id: 'vBernd02', name: 'Bernd', labels: { gender: 'male' }, preview_url: 'https://storage.elevenlabs.test/previews/vBernd02.mp3', category: 'premade' };

// A model of the service with a small per-request limit, so short texts make chunks.
export function smallModel(model_id, max, more = {}) {
  return {
    model_id, name: model_id, description: '', can_do_text_to_speech: true, can_do_voice_conversion: false,
    model_rates: { character_cost_multiplier: 1 }, max_characters_request_subscribed_user: max,
    maximum_text_length_per_request: max, languages: [{ language_id: 'de', name: 'German' }], ...more,
  };
}

// opts: voice (a voice record or null), text, and for a new fake tier, models,
// limit, count; storage; the rest goes to bench.open. Waits until the model list is filled
// and the balance has loaded.
export async function openSpeech(bench, opts = {}) {
  const { voice = ANNA, text, tier, models, limit, count, storage = {}, ...rest } = opts;
  const store = { ...storage };
  if (voice) store['snl-voice'] = voice;
  if (text !== undefined) store['snl-text'] = text;
  const el = rest.el ?? new FakeElevenLabs({ tier, models, limit, count });
  const s = await bench.open({ key: true, storage: store, ...rest, el });
  await s.page.waitForFunction(() => $('model').options.length > 0 && !$('bal').hidden);
  await s.page.evaluate(() => {
    window.__results = [];
    const add = window.addResult;
    window.addResult = async (res, ...more) => { window.__results.push({ res, more }); return add(res, ...more); };
    window.__msgs = [];
    new MutationObserver(() => window.__msgs.push($('msg').textContent)).observe($('msg'), { childList: true, characterData: true, subtree: true });
  });
  return s;
}

// Presses the button, confirms the dialog, and waits for the run to end.
export async function runAndConfirm(s) {
  await s.page.click('#go');
  await s.page.waitForSelector('.cmodal .cyes');
  const what = await s.page.textContent('.cmodal .cwhat');
  await s.page.click('.cmodal .cyes');
  await s.page.waitForFunction(() => !$('go').disabled && /✓ Fertig|err/.test($('msg').textContent + ' ' + $('msg').className), null, { timeout: 30000 });
  return what;
}

// The records handed to addResult: note, type, the blob's size and SHA-256, WAV
// header fields and, when present, the buffer's rate and length; plus the row's facts.
export function results(s) {
  return s.page.evaluate(async () => Promise.all(window.__results.map(async ({ res, more }) => {
    const bytes = new Uint8Array(await res.blob.arrayBuffer());
    const hash = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
    const v = new DataView(bytes.buffer);
    const riff = String.fromCharCode(...bytes.slice(0, 4)) === 'RIFF';
    return {
      note: res.note, type: res.blob.type, size: bytes.length, hash, args: more,
      wav: riff ? { ch: v.getUint16(22, true), rate: v.getUint32(24, true), bits: v.getUint16(34, true), len: v.getUint32(40, true) } : null,
      ab: res.ab ? { rate: res.ab.sampleRate, length: res.ab.length, ch: res.ab.numberOfChannels } : null,
    };
  })));
}

export const sha = (buf) => createHash('sha256').update(buf).digest('hex');

// How often the balance was asked for; a paid run asks again when it ends.
export const subCalls = (s) => s.el.calls('GET /v1/user/subscription').length;

// The text-to-speech requests the fake saw, as { format, voice, json, keys, status }.
export function ttsCalls(el) {
  return el.calls('POST /v1/text-to-speech').map((r) => ({
    format: r.query.output_format, voice: decodeURIComponent(r.path.split('/').pop()), json: r.json,
    keys: Object.keys(JSON.parse(r.body.toString('utf8'))), status: r.response?.status, body: r.response?.body,
  }));
}

// A text of `n` sentences of about 30 characters each.
export function sentences(n) {
  return Array.from({ length: n }, (_, i) => `Das ist der Satz Nummer ${i + 1} hier.`).join(' ');
}

// A stateful fake of the ElevenLabs REST service for browser tests, answered by
// Playwright route interception (install: see tests/fakes/install.mjs).
//
// API (extend it rather than writing another fake):
//   const el = new FakeElevenLabs(options)   options: { tier, limit, count, resetUnix,
//                                            keys, models, voices, library, now }
//   el.state          { tier, limit, count, resetUnix, models, voices, library,
//                       history, settings }   — change freely between steps
//   el.keys           Set of accepted xi-api-key values (FAKE_KEY at first)
//   el.missing        Set of permission names the key lacks (401 with a permission
//                     text): user_read, models_read, voices_read, voices_write,
//                     text_to_speech, speech_to_speech, text_to_voice, history_read
//   el.fail(match, kind, times = Infinity)   switch a failure on; match is
//                     "POST /v1/text-to-speech" (method optional, path prefix), a RegExp
//                     on "METHOD /path?query" or a function of the request record;
//                     kind is a name of FAILURES in http.mjs ('401', '401-permission',
//                     '402', 'quota', '429', '500-message', '500-status', '500-text',
//                     '500-array', '500-array-empty', '500-no-detail', '500-no-json',
//                     '503-no-json', 'format', 'drop') or { status, body, type }
//   el.refused        Set of output formats refused on top of the tier rule (the
//                     service refuses wav/pcm at 44100 or 48000 below pro, and
//                     mp3_44100_192 below creator, with kind 'format')
//   el.designV1       false: /v1/text-to-voice/design and /v1/text-to-voice answer 404,
//                     so the page must fall back to the older paths
//   el.requests       every request seen, as records of http.mjs `record`
//                     ({ method, url, host, path, query, headers, body, json, form,
//                     parts: a multipart body's [name, value] pairs in body order }),
//                     with the answer given as `response` ({ status, headers, body })
//   el.delay          ms (or a function of the record) each answer is held back;
//                     0 at first
//   el.hold(match)    holds back matching answers until the returned release() is
//                     called (same match forms as fail)
//   el.calls(match)   the records that match (same match forms as fail)
//   el.last(match)    the last of them
//   el.handle(record) the answer for a record (used by install.mjs)
// Audio: wav_* as RIFF 16-bit mono, pcm_* as raw 16-bit mono, mp3_* encoded by lame;
// 0.25 s plus 0.01 s per character of text, pitched by the text so parts differ.
import { audioFor } from './audio.mjs';
import { defaultLibrary, defaultModels, defaultVoices, ownVoice, PREVIEW_ORIGIN, SETTINGS } from './elevenlabs-data.mjs';
import { FakeService, FAILURES, json, bytes, preflight } from './http.mjs';

export const FAKE_KEY = 'sk_bench0123456789abcdef0123456789abcdef0123456789ab';

const TIER_RANK = { free: 0, starter: 1, creator: 2, pro: 3, scale: 4, business: 5, enterprise: 6 };

function rankOf(tier) {
  const t = String(tier).toLowerCase();
  const key = Object.keys(TIER_RANK).find((k) => t.startsWith(k));
  return key ? TIER_RANK[key] : 2;
}

function needOf(format) {
  if (/^(wav|pcm)_(44100|48000)$/.test(format)) return 3;
  return format === 'mp3_44100_192' ? 2 : 0;
}

function pitch(text) {
  let h = 0;
  for (const c of String(text)) h = (h * 31 + c.codePointAt(0)) % 997;
  return 220 + (h % 440);
}

function notFound(what) {
  return json(404, { detail: { status: `${what}_not_found`, message: `A ${what} with this id was not found.` } });
}

function bad(message) {
  return json(400, { detail: { status: 'invalid_request', message } });
}

export class FakeElevenLabs extends FakeService {
  constructor(o = {}) {
    super();
    this.state = {
      tier: o.tier ?? 'creator',
      limit: o.limit ?? 121000,
      count: o.count ?? 12500,
      resetUnix: o.resetUnix ?? 1767225600,
      models: o.models ?? defaultModels(),
      voices: o.voices ?? defaultVoices(),
      library: o.library ?? defaultLibrary(),
      history: [],
    };
    this.keys = new Set(o.keys ?? [FAKE_KEY]);
    this.missing = new Set();
    this.refused = new Set();
    this.designV1 = true;
    this.delay = 0;
    this.generated = new Map();
    this.now = o.now ?? (() => Math.floor(Date.now() / 1000));
    this.seq = 0;
  }

  handle(rec) {
    this.requests.push(rec);
    if (rec.method === 'OPTIONS') return preflight(rec);
    const failed = this.failures.take(rec);
    if (failed) return failed;
    if (rec.host === new URL(PREVIEW_ORIGIN).host) return this.preview(rec);
    if (!this.keys.has(rec.headers['xi-api-key'])) return FAILURES['401']();
    for (const [method, re, perm, fn] of ROUTES) {
      const m = rec.method === method && re.exec(rec.path);
      if (!m) continue;
      if (perm && this.missing.has(perm)) {
        return json(401, { detail: { status: 'missing_permissions', message: `The API key you used is missing the permission ${perm} to execute this operation.` } });
      }
      return fn.call(this, rec, ...m.slice(1).map(decodeURIComponent));
    }
    return json(404, { detail: 'Not Found' });
  }

  preview(rec) {
    return bytes(200, audioFor('mp3_44100_128', 1, pitch(rec.path)).body, 'audio/mpeg');
  }

  voice(id) { return this.state.voices.find((v) => v.voice_id === id); }

  charge(credits) {
    if (this.state.count + credits > this.state.limit) return FAILURES.quota();
    this.state.count += credits;
    return null;
  }

  audio(rec, text, credits) {
    const format = rec.query.output_format || 'mp3_44100_128';
    if (!/^(wav|pcm)_\d+$|^mp3_\d+_\d+$/.test(format)) return bad(`Invalid output format ${format}`);
    if (this.refused.has(format) || needOf(format) > rankOf(this.state.tier)) return FAILURES.format(rec);
    const over = this.charge(credits);
    if (over) return over;
    const { body, type } = audioFor(format, 0.25 + 0.01 * String(text).length, pitch(text));
    return bytes(200, body, type, { 'character-cost': String(credits), 'request-id': `req${++this.seq}` });
  }

  subscription() {
    const s = this.state;
    return json(200, {
      tier: s.tier,
      character_count: s.count,
      character_limit: s.limit,
      next_character_count_reset_unix: s.resetUnix,
      can_use_instant_voice_cloning: rankOf(s.tier) >= 1,
      voice_limit: 30,
      status: 'active',
    });
  }

  tts(rec, id) {
    const b = rec.json;
    if (!this.voice(id)) return notFound('voice');
    if (!b || typeof b.text !== 'string' || !b.text.trim()) return bad('text is required');
    const model = this.state.models.find((m) => m.model_id === b.model_id);
    if (!model || !model.can_do_text_to_speech) return bad(`Model ${b.model_id} cannot do text to speech`);
    if (b.text.length > model.max_characters_request_subscribed_user) return bad('text_too_long');
    const credits = Math.ceil(b.text.length * model.model_rates.character_cost_multiplier);
    const res = this.audio(rec, b.text, credits);
    if (res.status === 200) this.addHistory(id, b.text, b.model_id, credits);
    return res;
  }

  sts(rec, id) {
    const f = rec.form || {};
    if (!this.voice(id)) return notFound('voice');
    if (!f.audio || typeof f.audio !== 'object') return bad('audio file is required');
    const model = this.state.models.find((m) => m.model_id === f.model_id);
    if (!model || !model.can_do_voice_conversion) return bad(`Model ${f.model_id} cannot do voice conversion`);
    if (f.voice_settings !== undefined) {
      try { JSON.parse(f.voice_settings); } catch { return bad('voice_settings must be JSON'); }
    }
    return this.audio(rec, f.audio.filename || 'sts', Math.max(1, Math.ceil(f.audio.size / 1000)));
  }

  addHistory(voiceId, text, modelId, credits) {
    const v = this.voice(voiceId);
    const from = this.state.count - credits;
    this.state.history.unshift({
      history_item_id: `h${String(++this.seq).padStart(6, '0')}`,
      voice_id: voiceId,
      voice_name: v?.name ?? '',
      model_id: modelId,
      text,
      date_unix: this.now(),
      character_count_change_from: from,
      character_count_change_to: this.state.count,
      content_type: 'audio/mpeg',
      state: 'created',
      source: 'TTS',
    });
  }

  voicesV2(rec) {
    const size = Number(rec.query.page_size) || 10;
    const all = this.state.voices;
    const from = rec.query.next_page_token ? Number(rec.query.next_page_token) : 0;
    const page = all.slice(from, from + size);
    const more = from + size < all.length;
    return json(200, { voices: page, has_more: more, total_count: all.length, next_page_token: more ? String(from + size) : null });
  }

  shared(rec) {
    const q = rec.query;
    const size = Number(q.page_size) || 30;
    const page = Number(q.page) || 0;
    const search = (q.search || '').toLowerCase();
    let list = this.state.library.filter((v) => (!q.gender || v.gender === q.gender)
      && (!q.age || v.age === q.age)
      && (!q.language || v.language === q.language)
      && (!q.use_cases || v.use_case === q.use_cases)
      && (!search || `${v.name} ${v.description} ${v.accent} ${v.descriptive}`.toLowerCase().includes(search)));
    if (q.sort === 'created_date') list = [...list].sort((a, b) => b.date_unix - a.date_unix);
    if (q.sort === 'usage_character_count_1y') list = [...list].sort((a, b) => b.usage_character_count_1y - a.usage_character_count_1y);
    const slice = list.slice(page * size, page * size + size);
    return json(200, { voices: slice, has_more: (page + 1) * size < list.length, total_count: list.length });
  }

  addShared(rec, owner, id) {
    const lib = this.state.library.find((v) => v.voice_id === id && v.public_owner_id === owner);
    if (!lib) return notFound('voice');
    const name = rec.json?.new_name || lib.name;
    if (!this.voice(id)) {
      this.state.voices.unshift(ownVoice(id, name, 'professional', { gender: lib.gender, age: lib.age, accent: lib.accent, language: lib.language, use_case: lib.use_case }, lib.description));
    }
    return json(200, { voice_id: id });
  }

  editSettings(rec, id) {
    const v = this.voice(id);
    if (!v) return notFound('voice');
    const b = rec.json || {};
    if (typeof b.stability !== 'number' || typeof b.similarity_boost !== 'number') return bad('stability and similarity_boost are required');
    v.settings = { ...v.settings, ...b };
    return json(200, { status: 'ok' });
  }

  design(rec, withModel) {
    const b = rec.json || {};
    if (!b.voice_description || b.voice_description.length < 20) return bad('voice_description must be at least 20 characters');
    if (!b.auto_generate_text && (!b.text || b.text.length < 100)) return bad('text must be at least 100 characters');
    const over = this.charge(1000);
    if (over) return over;
    const text = b.auto_generate_text ? 'Automatisch erzeugter Probetext der Stimme, lang genug für eine Hörprobe von einigen Sekunden Dauer und mehr.' : b.text;
    const previews = [0, 1, 2].map((i) => ({
      audio_base_64: audioFor('mp3_44100_128', 1, 300 + 100 * i).body.toString('base64'),
      media_type: 'audio/mpeg',
      generated_voice_id: `gen${++this.seq}`,
      duration_secs: 1,
      language: 'de',
    }));
    for (const p of previews) this.generated.set(p.generated_voice_id, { model: withModel ? b.model_id : null, desc: b.voice_description });
    return json(200, { previews, text });
  }

  createFromPreview(rec) {
    const b = rec.json || {};
    if (!this.generated.has(b.generated_voice_id)) return notFound('generated_voice');
    if (!b.voice_name) return bad('voice_name is required');
    const id = `vDesign${++this.seq}`;
    const v = ownVoice(id, b.voice_name, 'generated', {}, b.voice_description || '');
    this.state.voices.unshift(v);
    return json(200, v);
  }

  addVoice(rec) {
    const f = rec.form || {};
    if (rankOf(this.state.tier) < 1) return json(403, { detail: { status: 'can_not_use_instant_voice_cloning', message: 'Your subscription does not include instant voice cloning. Please upgrade.' } });
    const files = [].concat(f.files || []).filter((x) => typeof x === 'object');
    if (!f.name) return bad('name is required');
    if (!files.length) return bad('at least one file is required');
    let labels = {};
    if (f.labels) {
      try { labels = JSON.parse(f.labels); } catch { return bad('labels must be JSON'); }
    }
    const id = `vClone${++this.seq}`;
    this.state.voices.unshift(ownVoice(id, f.name, 'cloned', labels, f.description || ''));
    return json(200, { voice_id: id, requires_verification: false });
  }

  history(rec) {
    const size = Number(rec.query.page_size) || 100;
    const all = this.state.history;
    const after = rec.query.start_after_history_item_id;
    const from = after ? all.findIndex((h) => h.history_item_id === after) + 1 : 0;
    const page = all.slice(from, from + size);
    return json(200, { history: page, has_more: from + size < all.length, last_history_item_id: page.at(-1)?.history_item_id ?? null });
  }

  historyAudio(rec, id) {
    const h = this.state.history.find((x) => x.history_item_id === id);
    if (!h) return notFound('history_item');
    return bytes(200, audioFor('mp3_44100_128', 0.25 + 0.01 * h.text.length, pitch(h.text)).body, 'audio/mpeg');
  }
}

const designGone = function (rec) { return this.designV1 ? null : json(404, { detail: 'Not Found' }); };

// [method, path, permission, handler(record, ...path values)]
const ROUTES = [
  ['GET', /^\/v1\/user$/, 'user_read', function () { return json(200, { user_id: 'u-bench', first_name: 'Test', is_new_user: false, subscription: JSON.parse(this.subscription().body) }); }],
  ['GET', /^\/v1\/user\/subscription$/, 'user_read', function () { return this.subscription(); }],
  ['GET', /^\/v1\/models$/, 'models_read', function () { return json(200, this.state.models); }],
  ['POST', /^\/v1\/text-to-speech\/([^/]+)$/, 'text_to_speech', FakeElevenLabs.prototype.tts],
  ['POST', /^\/v1\/speech-to-speech\/([^/]+)$/, 'speech_to_speech', FakeElevenLabs.prototype.sts],
  ['POST', /^\/v1\/voices\/([^/]+)\/settings\/edit$/, 'voices_write', FakeElevenLabs.prototype.editSettings],
  ['GET', /^\/v1\/voices\/([^/]+)\/settings$/, 'voices_read', function (rec, id) { const v = this.voice(id); return v ? json(200, v.settings || SETTINGS) : notFound('voice'); }],
  ['GET', /^\/v2\/voices$/, 'voices_read', FakeElevenLabs.prototype.voicesV2],
  ['GET', /^\/v1\/voices$/, 'voices_read', function () { return json(200, { voices: this.state.voices }); }],
  ['GET', /^\/v1\/voices\/([^/]+)$/, 'voices_read', function (rec, id) { const v = this.voice(id); return v ? json(200, v) : notFound('voice'); }],
  ['GET', /^\/v1\/shared-voices$/, 'voices_read', FakeElevenLabs.prototype.shared],
  ['POST', /^\/v1\/voices\/add\/([^/]+)\/([^/]+)$/, 'voices_write', FakeElevenLabs.prototype.addShared],
  ['POST', /^\/v1\/voices\/add$/, 'voices_write', FakeElevenLabs.prototype.addVoice],
  ['POST', /^\/v1\/text-to-voice\/design$/, 'text_to_voice', function (rec) { return designGone.call(this, rec) || this.design(rec, true); }],
  ['POST', /^\/v1\/text-to-voice\/create-previews$/, 'text_to_voice', function (rec) { return this.design(rec, false); }],
  ['POST', /^\/v1\/text-to-voice$/, 'text_to_voice', function (rec) { return designGone.call(this, rec) || this.createFromPreview(rec); }],
  ['POST', /^\/v1\/text-to-voice\/create-voice-from-preview$/, 'text_to_voice', FakeElevenLabs.prototype.createFromPreview],
  ['GET', /^\/v1\/history$/, 'history_read', FakeElevenLabs.prototype.history],
  ['GET', /^\/v1\/history\/([^/]+)\/audio$/, 'history_read', FakeElevenLabs.prototype.historyAudio],
];

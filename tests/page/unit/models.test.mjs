// Model list from the service, voice settings, and the voice record's display texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { evalIn, plain } from './page-scope.mjs';
import { speechPage } from './speech-page.mjs';

const { scope } = speechPage();

const svc = (model_id, more = {}) => ({ model_id, name: model_id.toUpperCase(), can_do_text_to_speech: true, ...more });

test('service models: filter and display order', () => {
  const list = [
    svc('custom_b'), svc('eleven_turbo_v2_5'), svc('eleven_multilingual_sts_v2'), svc('eleven_monolingual_v1'),
    svc('eleven_old_v1'), svc('custom_a'), svc('eleven_v3'), svc('eleven_v4'), svc('eleven_flash_v2_5'),
    svc('no_tts', { can_do_text_to_speech: false, can_do_voice_conversion: true }), null, 'x',
  ];
  assert.deepEqual(plain(scope.ttsModels(list).map((m) => m.model_id)),
    ['eleven_v4', 'eleven_v3', 'eleven_flash_v2_5', 'eleven_turbo_v2_5', 'custom_b', 'custom_a']);
  assert.deepEqual(plain(scope.stsModels(list)), [{ model_id: 'no_tts', name: 'NO_TTS' }]);
});

test('service models: multiplier and per-request limit', () => {
  const rates = (mult) => ({ model_rates: { character_cost_multiplier: mult } });
  const cases = [
    ['multiplier taken', svc('eleven_v3', rates(2)), 2, 3000],
    ['multiplier 0: 1', svc('eleven_multilingual_v2', rates(0)), 1, 10000],
    ['multiplier 0 for flash: 0.5', svc('eleven_flash_v2_5', rates(0)), 0.5, 10000],
    ['multiplier text "x": 1', svc('custom', rates('x')), 1, 10000],
    ['negative multiplier: as missing', svc('eleven_turbo_v2', rates(-1)), 0.5, 10000],
    ['subscribed limit first', svc('m', { max_characters_request_subscribed_user: 5000, maximum_text_length_per_request: 9 }), 1, 5000],
    ['then the general limit', svc('m', { max_characters_request_subscribed_user: 0, maximum_text_length_per_request: 700 }), 1, 700],
    ['numeric text counts', svc('m', { max_characters_request_subscribed_user: '2500' }), 1, 2500],
    ['v4 without limits', svc('eleven_v4'), 1, 10000],
    ['v3 id without limits', svc('eleven_v3_beta'), 1, 3000],
    ['negative limit', svc('m', { max_characters_request_subscribed_user: -100 }), 1, 10000],
    ['fractional limit', svc('m', { max_characters_request_subscribed_user: 2.5 }), 1, 10000],
    ['infinite limit', svc('m', { max_characters_request_subscribed_user: Infinity }), 1, 10000],
    ['a flag is no limit', svc('eleven_v3', { max_characters_request_subscribed_user: true }), 1, 3000],
    ['limit null, general limit bad text', svc('m', { max_characters_request_subscribed_user: null, maximum_text_length_per_request: 'viel' }), 1, 10000],
  ];
  for (const [name, m, mult, max] of cases) {
    const r = scope.modelRec(m);
    assert.deepEqual([r.mult, r.max], [mult, max], name);
  }
});

test('service models: description and languages', () => {
  const r = plain(scope.modelRec(svc('eleven_v3', { description: 'Expressive', languages: [{ language_id: 'de', name: 'German' }, null, { name: 'x' }] })));
  assert.equal(r.desc, 'Am ausdrucksstärksten, mit Regieanweisungen wie [whispers]');
  assert.deepEqual(r.langs, [{ id: 'de', name: 'German' }]);
  assert.equal(scope.modelRec(svc('custom', { description: 'Own text' })).desc, 'Own text');
  assert.equal(scope.modelRec(svc('constructor')).desc, '');
  assert.deepEqual(plain(scope.modelRec(svc('custom')).langs), []);
});

test('apiVals: service settings to the controls\' values', () => {
  const DEF = { stab: 0.5, sim: 0.75, style: 0, speed: 1, boost: true, stab3: '0.5' };
  const cases = [
    ['nothing', undefined, DEF],
    ['all fields', { stability: 0.3, similarity_boost: 0.9, style: 0.2, speed: 1.1, use_speaker_boost: false }, { ...DEF, stab: 0.3, sim: 0.9, style: 0.2, speed: 1.1, boost: false }],
    ['speed above the range', { speed: 1.5 }, { ...DEF, speed: 1.2 }],
    ['speed below the range', { speed: 0.5 }, { ...DEF, speed: 0.7 }],
    ['numeric text', { stability: '0.25' }, { ...DEF, stab: 0.25 }],
    ['null, empty text and flags are ignored', { stability: null, style: '', similarity_boost: true, speed: 'fast' }, DEF],
    ['boost only as a flag', { use_speaker_boost: 'false' }, DEF],
    ['v3 choice never taken from the service', { stab3: '1', stability: 1 }, { ...DEF, stab: 1 }],
  ];
  for (const [name, a, want] of cases) assert.deepEqual(plain(scope.apiVals(a)), want, name);
});

test('initials', () => {
  const cases = [['Anna Maria Schmidt', 'AM'], ['#1 Stimme', '1S'], ['', '?'], ['***', '?'], ['  ölaf  ', 'Ö'],
    ['Ωmega 𝐁eta', 'Ω𝐁'], ['名前 テスト', '名テ'], [null, '?']];
  for (const [name, want] of cases) assert.equal(scope.initials(name), want, String(name));
});

test('labelsOf: German labels in order, without repeats, at most six', () => {
  const cases = [
    ['the worked example', { labels: { gender: 'female', age: 'young', language: 'de', accent: 'german', use_case: 'narrative_story', descriptive: 'calm_voice' }, category: 'cloned' },
      ['Weiblich', 'Jung', 'Deutsch', 'Erzählung', 'calm voice', 'Geklont']],
    ['seven labels: the last is dropped', { labels: { gender: 'male', age: 'old', language: 'en', accent: 'british', use_case: 'news', descriptive: 'deep' }, category: 'premade' },
      ['Männlich', 'Älter', 'Englisch', 'Britisch', 'Nachrichten', 'deep']],
    ['fields of the voice itself (library)', { gender: 'neutral', accent: 'scottish_highland', use_case: 'video_games' }, ['Neutral', 'scottish highland', 'video games']],
    ['unknown accent beside an unknown language', { labels: { language: 'xx', accent: 'yy' } }, ['xx', 'yy']],
    ['repeats count once', { labels: { use_case: 'narration', descriptive: 'Erzählung' } }, ['Erzählung']],
    ['inherited names are not table entries', { labels: { gender: 'constructor', language: 'toString' }, category: '__proto__' }, ['constructor', 'toString']],
    ['non-text values are left out', { labels: { gender: { a: 1 }, age: 3, language: ['de'] } }, []],
  ];
  for (const [name, v, want] of cases) assert.deepEqual(plain(scope.labelsOf(v)), want, name);
});

test('slim: the stored voice record', () => {
  assert.deepEqual(plain(scope.slim({ voice_id: 'v1', name: 'Anna', lib: 1, settings: { a: 1 }, extra: 2 })),
    { voice_id: 'v1', name: 'Anna', labels: {}, preview_url: '', category: '', public_owner_id: '', lib: true, description: '' });
  assert.deepEqual(Object.keys(scope.slim({ labels: [] }).labels), []);
});

test('the v3 family', () => {
  const v3Id = evalIn(scope, 'v3Id');
  for (const [id, want] of [['eleven_v3', true], ['eleven_v4_alpha', true], ['eleven_multilingual_v2', false], ['eleven_v2_5', false]]) {
    assert.equal(v3Id(id), want, id);
  }
});

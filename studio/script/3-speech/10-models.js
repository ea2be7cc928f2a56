// Models and languages of the speech view: the built-in list until the service's
// arrives, the hint, the language list and the v3 controls.

const MODEL_FALLBACK = [
  { model_id: 'eleven_v3', name: 'Eleven v3', mult: 1, max: 3000, desc: 'Am ausdrucksstärksten, mit Regieanweisungen wie [flüstert]' },
  { model_id: 'eleven_multilingual_v2', name: 'Eleven Multilingual v2', mult: 1, max: 10000, desc: 'Beste Qualität für lange Voiceovers, 29 Sprachen' },
  { model_id: 'eleven_flash_v2_5', name: 'Eleven Flash v2.5', mult: 0.5, max: 40000, desc: 'Sehr schnell und günstig' },
  { model_id: 'eleven_turbo_v2_5', name: 'Eleven Turbo v2.5', mult: 0.5, max: 40000, desc: 'Schnell, gute Qualität' },
];

const MODEL_DE = {
  eleven_v3: 'Am ausdrucksstärksten, mit Regieanweisungen wie [whispers]',
  eleven_multilingual_v2: 'Beste Qualität für lange Voiceovers',
  eleven_flash_v2_5: 'Sehr schnell und günstig',
  eleven_turbo_v2_5: 'Schnell, gute Qualität',
};

const MODEL_ORDER = ['eleven_v4', 'eleven_v3', 'eleven_multilingual_v2', 'eleven_flash_v2_5', 'eleven_turbo_v2_5',
  'eleven_flash_v2', 'eleven_turbo_v2', 'eleven_monolingual_v1', 'eleven_english_sts_v2'];

const LANG_DE = {
  de: 'Deutsch', en: 'Englisch', sq: 'Albanisch', tr: 'Türkisch', fr: 'Französisch', es: 'Spanisch',
  it: 'Italienisch', pl: 'Polnisch', ru: 'Russisch', ar: 'Arabisch', nl: 'Niederländisch', pt: 'Portugiesisch',
  hr: 'Kroatisch', sr: 'Serbisch', bs: 'Bosnisch', el: 'Griechisch', ro: 'Rumänisch', bg: 'Bulgarisch',
  uk: 'Ukrainisch', cs: 'Tschechisch', hu: 'Ungarisch', sv: 'Schwedisch', da: 'Dänisch', no: 'Norwegisch',
  fi: 'Finnisch', ja: 'Japanisch', zh: 'Chinesisch', ko: 'Koreanisch', hi: 'Hindi',
};

const V3TAGS = [
  ['[whispers]', 'flüstern'], ['[laughs]', 'lachen'], ['[sighs]', 'seufzen'],
  ['[excited]', 'begeistert'], ['[sarcastic]', 'sarkastisch'], ['[curious]', 'neugierig'],
  ['[serious]', 'ernst'], ['[shouts]', 'rufen'], ['[pause]', 'Pause'],
];

let MODELS = MODEL_FALLBACK;
let STSM = [
  { model_id: 'eleven_multilingual_sts_v2', name: 'Eleven Multilingual v2 (STS)' },
  { model_id: 'eleven_english_sts_v2', name: 'Eleven English v2 (STS)' },
];

// Service tables answer inherited names such as "constructor" too; only own entries count.
function ownOf(table, k) {
  return typeof k === 'string' && Object.hasOwn(table, k) ? table[k] : undefined;
}

const v3Id = (id) => /eleven_v[34]/.test(String(id));

function curModel() {
  const id = $('model') ? $('model').value : '';
  return MODELS.find((m) => m.model_id === id) || MODELS[0];
}

function isV3() {
  return v3Id(curModel().model_id);
}

// A limit the chunker can work with: a positive whole number, or nothing.
function posInt(v) {
  const n = v === null || v === '' || typeof v === 'boolean' ? NaN : Number(v);
  return Number.isInteger(n) && n > 0 ? n : 0;
}

function modelRec(m) {
  const id = String(m.model_id);
  const rate = Number(m.model_rates && m.model_rates.character_cost_multiplier);
  const langs = Array.isArray(m.languages) ? m.languages.filter((l) => l && l.language_id != null) : [];
  return {
    model_id: id,
    name: String(m.name ?? id),
    mult: Number.isFinite(rate) && rate > 0 ? rate : /flash|turbo/.test(id) ? 0.5 : 1,
    max: posInt(m.max_characters_request_subscribed_user) || posInt(m.maximum_text_length_per_request) ||
      (id.includes('v3') ? 3000 : 10000),
    desc: ownOf(MODEL_DE, id) ?? (m.description ? String(m.description) : ''),
    langs: langs.map((l) => ({ id: String(l.language_id), name: String(l.name ?? l.language_id) })),
  };
}

const orderOf = (id) => {
  const i = MODEL_ORDER.indexOf(id);
  return i < 0 ? MODEL_ORDER.length : i;
};

// Text-to-speech models of a service answer, in display order (sort is stable, so
// unknown ids keep the service's order behind the known ones).
function ttsModels(list) {
  return list
    .filter((m) => m && typeof m === 'object' && m.can_do_text_to_speech && m.model_id != null)
    .filter((m) => !/sts|monolingual_v1|_v1$/.test(String(m.model_id)))
    .map(modelRec)
    .sort((a, b) => orderOf(a.model_id) - orderOf(b.model_id));
}

function stsModels(list) {
  return list
    .filter((m) => m && typeof m === 'object' && m.can_do_voice_conversion && m.model_id != null)
    .map((m) => ({ model_id: String(m.model_id), name: String(m.name ?? m.model_id) }));
}

async function loadModels() {
  try {
    const list = await elJ(OPS.models());
    if (!Array.isArray(list)) throw new Error('no model list');
    const sts = stsModels(list);
    if (sts.length) STSM = sts;
    const tts = ttsModels(list);
    if (tts.length) MODELS = tts;
  } catch { /* the built-in or last loaded lists stay */ }
  fillModels();
  fillStsModels();
  modelChanged();
}

const multText = (m) => (m.mult === 1 ? '' : ' · ' + String(m.mult).replace('.', ',') + ' Credits/Zeichen');

function fillModels() {
  const sel = $('model');
  const want = LS.get('snl-model') || sel.value;
  sel.replaceChildren(...MODELS.map((m) => new Option(m.name + multText(m), m.model_id)));
  const has = (id) => MODELS.some((m) => m.model_id === id);
  sel.value = has(want) ? want : has('eleven_multilingual_v2') ? 'eleven_multilingual_v2' : MODELS[0].model_id;
}

function fillStsModels() {
  const sel = $('sModel');
  sel.replaceChildren(...STSM.map((m) => new Option(m.name, m.model_id)));
  const want = LS.get('snl-smodel');
  if (STSM.some((m) => m.model_id === want)) sel.value = want;
}

const LANG_ORDER = new Intl.Collator('de');

function fillLangs(m) {
  const sel = $('lang');
  const want = sel.value || LS.get('snl-lang');
  const langs = m.langs || [];
  const named = langs.map((l) => ({ id: l.id, name: ownOf(LANG_DE, l.id) ?? l.name }))
    .sort((a, b) => LANG_ORDER.compare(a.name, b.name));
  sel.replaceChildren(new Option('Automatisch erkennen', ''), ...named.map((l) => new Option(l.name, l.id)));
  sel.value = named.some((l) => l.id === want) ? want : '';
  const auto = m.model_id.includes('multilingual_v2');
  if (auto) sel.value = '';
  sel.disabled = auto;
  sel.title = auto ? 'Multilingual v2 erkennt die Sprache automatisch' : '';
}

function modelChanged() {
  const m = curModel();
  LS.set('snl-model', m.model_id);
  $('modelHint').textContent = (m.desc ? m.desc + ' · ' : '') + 'max. ' + deNum(m.max) +
    ' Zeichen pro Stück, längere Texte werden automatisch aufgeteilt';
  fillLangs(m);
  const v3 = v3Id(m.model_id);
  for (const id of ['slStab', 'slStyle', 'slSpeed', 'boostWrap']) $(id).hidden = v3;
  $('segStabWrap').hidden = !v3;
  $('v3tags').hidden = !v3;
  chunkHint();
  price();
}

// The tag goes where the selection was, followed by a space, with the caret after it.
function insertTag(t) {
  const txt = $('txt');
  txt.setRangeText(t + ' ', txt.selectionStart, txt.selectionEnd, 'end');
  txt.focus();
  textChanged();
}

for (const [t, word] of V3TAGS) {
  const b = mkBtn('tag');
  b.dataset.v = t;
  b.title = t;
  b.textContent = '+ ' + word;
  b.addEventListener('click', () => insertTag(t));
  $('v3tags').append(b);
}

$('model').addEventListener('change', modelChanged);
$('lang').addEventListener('change', () => LS.set('snl-lang', $('lang').value));

// The chosen voice, its card and display labels, and the voice settings: kept per
// voice in storage and, on request, saved as the voice's default at the service.

const DEF = { stab: 0.5, sim: 0.75, style: 0, speed: 1, boost: true, stab3: '0.5' };
const STAB3 = ['0', '0.5', '1'];

let VOICE = null;

const DE = {
  female: 'Weiblich', male: 'Männlich', neutral: 'Neutral', young: 'Jung', middle_aged: 'Mittel', old: 'Älter',
  premade: 'ElevenLabs', cloned: 'Geklont', generated: 'Designt', professional: 'Profi-Klon',
  high_quality: 'Profi', famous: 'Bekannt',
};
const USE_DE = {
  narrative_story: 'Erzählung', conversational: 'Gespräch', characters_animation: 'Figuren',
  social_media: 'Social Media', entertainment_tv: 'TV & Werbung', advertisement: 'Werbung',
  informative_educational: 'Erklärvideo', narration: 'Erzählung', news: 'Nachrichten', audiobook: 'Hörbuch',
};
const ACC_DE = {
  american: 'Amerikanisch', british: 'Britisch', german: 'Deutsch', standard: 'Standard',
  australian: 'Australisch', albanian: 'Albanisch', turkish: 'Türkisch', irish: 'Irisch',
  swiss: 'Schweizerisch', austrian: 'Österreichisch',
};

// Null, empty text and flags are no setting; a number or numeric text is.
function setNum(x) {
  if (typeof x === 'number') return Number.isFinite(x) ? x : null;
  if (typeof x !== 'string' || !x.trim()) return null;
  const n = Number(x);
  return Number.isFinite(n) ? n : null;
}

function apiVals(a) {
  const v = { ...DEF };
  if (!a || typeof a !== 'object') return v;
  const take = (field, key) => { const n = setNum(a[key]); if (n !== null) v[field] = n; };
  take('stab', 'stability');
  take('sim', 'similarity_boost');
  take('style', 'style');
  take('speed', 'speed');
  v.speed = Math.min(1.2, Math.max(0.7, v.speed));
  if (typeof a.use_speaker_boost === 'boolean') v.boost = a.use_speaker_boost;
  return v;
}

function setVals(v) {
  for (const k of ['stab', 'sim', 'style', 'speed']) $(k).value = v[k];
  $('boost').checked = !!v.boost;
  segSet('stab3', v.stab3);
  showVals();
}

function getVals() {
  return {
    stab: Number($('stab').value),
    sim: Number($('sim').value),
    style: Number($('style').value),
    speed: Number($('speed').value),
    boost: $('boost').checked,
    stab3: segVal('stab3'),
  };
}

function showVals() {
  const pc = (id) => Math.round(Number($(id).value) * 100) + ' %';
  $('stabV').textContent = pc('stab');
  $('simV').textContent = pc('sim');
  $('styleV').textContent = pc('style');
  $('speedV').textContent = deFixed(Number($('speed').value), 2) + '×';
}

function saveVals() {
  if (VOICE) LS.set('snl-set-' + VOICE.voice_id, JSON.stringify(getVals()));
}

// With no stability button selected the default choice is sent rather than 0.
const stab3Num = (v) => Number(STAB3.includes(v.stab3) ? v.stab3 : DEF.stab3);

// The service's voice settings for a model, in the order the service documents them.
function apiSettings(v, v3) {
  return v3 ? { stability: stab3Num(v), similarity_boost: v.sim }
    : { stability: v.stab, similarity_boost: v.sim, style: v.style, use_speaker_boost: v.boost, speed: v.speed };
}

function storedVals(id) {
  const s = LS.json('snl-set-' + id);
  return s && typeof s === 'object' ? s : null;
}

// The service's settings of the voice, overlaid field by field with what the user stored.
function voiceVals(v) {
  const vals = apiVals(v.settings);
  const s = storedVals(v.voice_id);
  if (s) for (const k of Object.keys(DEF)) if (Object.hasOwn(s, k)) vals[k] = s[k];
  return vals;
}

function resetSet() {
  if (VOICE) LS.set('snl-set-' + VOICE.voice_id, '');
  setVals(apiVals(VOICE && VOICE.settings));
}

async function saveDef() {
  const voice = VOICE;
  if (!voice) return;
  const body = apiSettings(getVals(), isV3());
  try {
    await el(OPS.voiceSettings(voice.voice_id), { method: 'POST', json: body });
    voice.settings = { ...(voice.settings || {}), ...body };
    say($('msg'), '✓ Als Standard für „' + voice.name + '“ bei ElevenLabs gespeichert.', 'ok');
  } catch (e) {
    say($('msg'), fmtErr(e), 'err');
  }
}

const text0 = (x) => (x === undefined || x === null ? '' : String(x));

function slim(v) {
  return {
    voice_id: text0(v.voice_id),
    name: text0(v.name),
    labels: isRecord(v.labels) ? v.labels : {},
    preview_url: text0(v.preview_url),
    category: text0(v.category),
    public_owner_id: text0(v.public_owner_id),
    lib: !!v.lib,
    description: text0(v.description),
  };
}

function initials(name) {
  const t = String(name || '?').replace(/[^\p{L}\p{N} ]/gu, '').trim();
  const two = t.split(/\s+/).filter(Boolean).slice(0, 2).map((w) => [...w][0]).join('');
  return two.toUpperCase() || '?';
}

function labelsOf(v) {
  const labels = v.labels && typeof v.labels === 'object' ? v.labels : {};
  const get = (k) => {
    const x = Object.hasOwn(labels, k) ? labels[k] : v[k];
    return typeof x === 'string' && x ? x : '';
  };
  const out = [];
  const add = (x) => { if (x && !out.includes(x)) out.push(x); };
  const spaced = (x) => x.replace(/_/g, ' ');
  add(ownOf(DE, get('gender')) ?? get('gender'));
  add(ownOf(DE, get('age')) ?? get('age'));
  const lang = get('language');
  add(ownOf(LANG_DE, lang) ?? lang);
  const acc = get('accent');
  if (acc && !(ownOf(ACC_DE, acc) && ownOf(ACC_DE, acc) === ownOf(LANG_DE, lang))) add(ownOf(ACC_DE, acc) ?? spaced(acc));
  const use = get('use_case');
  add(ownOf(USE_DE, use) ?? spaced(use));
  add(spaced(get('descriptive')));
  add(ownOf(DE, text0(v.category)));
  return out.slice(0, 6);
}

// The line under a voice's name: its labels, or for a voice with none, that it is the user's.
function voiceMeta(v) {
  const labels = labelsOf(v);
  return labels.length ? labels.join(' · ') : 'Deine Stimme';
}

// The answer to a run asked for before any voice is chosen; the voice browser opens with it.
const NO_VOICE = 'Bitte zuerst eine Stimme wählen.';

// A blob: address dies with the page; the next own-voice load brings the service's one.
const storableVoice = (v) => (v.preview_url.startsWith('blob:') ? { ...v, preview_url: '' } : v);

function setVoice(v, quiet) {
  VOICE = { ...slim(v), settings: v.settings && typeof v.settings === 'object' ? v.settings : null };
  LS.set('snl-voice', JSON.stringify(storableVoice(VOICE)));
  $('curAv').textContent = initials(VOICE.name);
  $('curName').textContent = VOICE.name;
  $('curMeta').textContent = voiceMeta(v);
  setVals(voiceVals(VOICE));
  curPl.set(null);
  for (const row of document.querySelectorAll('.vrow')) row.classList.toggle('sel', row.dataset.id === VOICE.voice_id);
  stsVoice();
  if (!quiet) say($('msg'), 'Stimme „' + VOICE.name + '“ gewählt.', 'ok');
}

for (const id of ['stab', 'sim', 'style', 'speed']) {
  $(id).addEventListener('input', () => { showVals(); saveVals(); });
}
$('boost').addEventListener('change', saveVals);
$('stab3').addEventListener('change', saveVals);
$('resetSet').addEventListener('click', resetSet);
$('saveDef').addEventListener('click', saveDef);
$('pickVoice').addEventListener('click', () => showView('voices'));

// The voice browser: own voices, the shared library and favourites, each row with a
// preview, a star and the way to choose the voice (adding a library voice first).

let LIB = [];
let LIBPAGE = 0;
let LIBMORE = false;
let TAB = 'mine';
let searchTimer = 0;
// Each library reset starts a new query; answers of a superseded one are dropped,
// and a page asked for while the same query's page is on its way is not asked twice.
let libSeq = 0;
let libBusy = null;

const EMPTY_TEXT = {
  fav: 'Noch keine Favoriten. Klick bei einer Stimme auf den Stern.',
  mine: 'Keine passende Stimme. Schau in der Bibliothek.',
  lib: 'Keine Stimmen gefunden.',
};
const SLOTS_FULL = 'Deine Stimmen-Plätze bei ElevenLabs sind voll. Bitte dort eine Stimme entfernen.';
// Only a refusal about voice slots; a rate or character limit gets the client's sentence.
const SLOTS_RE = /slot|voice_limit|(limit|maximum)\b.*\bvoices?\b|\bvoices?\b.*\b(limit|maximum)/i;

const FILTERS = [['fGender', 'gender'], ['fAge', 'age'], ['fLang', 'language'], ['fUse', 'use_cases']];
const LIB_LABELS = ['gender', 'age', 'accent', 'language', 'use_case', 'descriptive'];

const query = () => $('vq').value.trim();

// The text a search runs over, made once per record.
const hayOf = new WeakMap();
function hay(v) {
  let h = hayOf.get(v);
  if (h === undefined) {
    const labels = isRecord(v.labels) ? Object.values(v.labels) : [];
    h = [v.name, v.description, ...labels].filter((x) => x !== undefined && x !== null && x !== '')
      .join(' ').toLowerCase();
    hayOf.set(v, h);
  }
  return h;
}

function match(v, q) {
  return !q || hay(v).includes(q.toLowerCase());
}

// The label first, the record's own field second.
function trait(v, k) {
  const l = isRecord(v.labels) ? v.labels[k] : '';
  return String(l || v[k] || '');
}

function fil(v) {
  const g = $('fGender').value, a = $('fAge').value, lang = $('fLang').value, use = $('fUse').value;
  if (g && trait(v, 'gender') !== g) return false;
  if (a && trait(v, 'age') !== a) return false;
  if (use && !trait(v, 'use_case').includes(use.split('_')[0])) return false;
  if (lang && trait(v, 'language') !== lang) {
    const verified = Array.isArray(v.verified_languages) ? v.verified_languages : [];
    if (!verified.some((x) => x && x.language === lang)) return false;
  }
  return true;
}

function tabList() {
  if (TAB === 'lib') return LIB;
  const q = query();
  const all = TAB === 'fav' ? Object.values(FAV.get()).filter(isRecord) : MINE;
  return all.filter((v) => match(v, q) && fil(v));
}

function drawVoices() {
  const list = $('vlist');
  $('vMore').hidden = true;
  $('fSort').hidden = TAB !== 'lib';
  const voices = tabList();
  if (!voices.length) {
    list.replaceChildren(mk('div', 'empty', EMPTY_TEXT[TAB]));
    return;
  }
  list.replaceChildren(...voices.map((v) => vrow(v, TAB === 'lib' || v.lib ? 'lib' : 'mine')));
  if (TAB === 'lib') $('vMore').hidden = !LIBMORE;
}

function vrow(v, mode) {
  const row = mk('div', 'vrow');
  row.dataset.id = v.voice_id;
  const chosen = !!VOICE && VOICE.voice_id === v.voice_id;
  row.classList.toggle('sel', chosen);
  row.append(previewButton(v), mk('div', 'av s', initials(v.name)), nameBlock(v), actions(v, mode, chosen));
  return row;
}

// Nothing is fetched for a preview before its button is pressed.
function previewButton(v) {
  const b = mk('button', 'play');
  b.type = 'button';
  b.setAttribute('aria-label', 'Hörprobe');
  if (v.preview_url) {
    player(b, () => v.preview_url);
  } else {
    b.innerHTML = PLAY;
    b.disabled = true;
    b.style.opacity = '0.35';
    b.title = 'Keine Hörprobe';
  }
  return b;
}

function nameBlock(v) {
  const nm = mk('div', 'nm');
  nm.append(mk('b', '', text0(v.name)));
  const desc = v.description || (isRecord(v.labels) && v.labels.description) || '';
  if (desc) nm.append(mk('p', '', String(desc)));
  const pills = mk('div', 'pills');
  pills.append(...labelsOf(v).map((l) => mk('span', 'pill', l)));
  nm.append(pills);
  return nm;
}

function actions(v, mode, chosen) {
  const act = mk('div', 'act');
  const star = mk('button', 'star', '★');
  star.type = 'button';
  star.setAttribute('aria-label', 'Favorit');
  star.classList.toggle('on', FAV.has(v.voice_id));
  star.addEventListener('click', () => {
    FAV.toggle(v);
    star.classList.toggle('on', FAV.has(v.voice_id));
    if (TAB === 'fav') drawVoices();
  });
  act.append(star);
  const own = mode === 'mine' || MINE.some((m) => m.voice_id === v.voice_id);
  act.append(own ? chooseButton(v, chosen) : addButton(v));
  return act;
}

function chooseButton(v, chosen) {
  const b = mk('button', chosen ? 'btn' : 'btn p', chosen ? 'Gewählt' : 'Verwenden');
  b.type = 'button';
  b.addEventListener('click', () => {
    setVoice(v);
    showView(BACK);
  });
  return b;
}

function addButton(v) {
  const b = mk('button', 'btn p', 'Verwenden');
  b.type = 'button';
  b.title = 'Zu deinen Stimmen hinzufügen und auswählen';
  b.addEventListener('click', () => addLib(v, b));
  return b;
}

async function addLib(v, b) {
  b.disabled = true;
  busySay($('vmsg'), 'Wird zu deinen Stimmen hinzugefügt …');
  try {
    const r = await elJ(OPS.addShared(v.public_owner_id, v.voice_id), { method: 'POST', json: { new_name: v.name } });
    const own = { ...v, voice_id: (r && r.voice_id) || v.voice_id, lib: false };
    MINE.unshift(own);
    setVoice(own);
    say($('vmsg'), '✓ „' + own.name + '“ ist jetzt bei deinen Stimmen.', 'ok');
    showView(BACK);
  } catch (e) {
    b.disabled = false;
    say($('vmsg'), SLOTS_RE.test(String(e && e.raw || '')) ? SLOTS_FULL : fmtErr(e), 'err');
  }
}

// A library record's labels are rebuilt from its own fields, whatever it brought.
function libVoice(v) {
  const labels = {};
  for (const k of LIB_LABELS) if (v[k] !== undefined && v[k] !== null) labels[k] = v[k];
  return { ...v, lib: true, labels };
}

function libFilters() {
  const f = { search: query() };
  for (const [id, k] of FILTERS) f[k] = $(id).value;
  return f;
}

function loadLib(reset) {
  if (!reset && libBusy) return libBusy;
  if (reset) {
    libSeq++;
    LIB = [];
    LIBPAGE = 0;
  }
  const my = libSeq;
  busySay($('vmsg'), 'Bibliothek wird geladen …');
  const run = elJ(OPS.shared(LIBPAGE, $('fSort').value, libFilters())).then((r) => {
    if (my !== libSeq) return;
    LIB.push(...voicesIn(r).map(libVoice));
    LIBMORE = !!(r && r.has_more);
    LIBPAGE++;
    say($('vmsg'), '');
  }, (e) => {
    if (my === libSeq) say($('vmsg'), fmtErr(e), 'err');
  }).then(() => {
    if (libBusy === run) libBusy = null;
    if (my === libSeq) drawVoices();
  });
  libBusy = run;
  return run;
}

function pickTab(b) {
  for (const t of document.querySelectorAll('#v-voices .tab')) t.classList.toggle('on', t === b);
  TAB = b.dataset.t;
  LS.set('snl-tab', TAB);
  if (stopCur) stopCur();
  if (TAB === 'lib' && !LIB.length) loadLib(true);
  else drawVoices();
}

$('vq').addEventListener('input', () => {
  clearTimeout(searchTimer);
  searchTimer = setTimeout(() => (TAB === 'lib' ? loadLib(true) : drawVoices()), TAB === 'lib' ? 450 : 0);
});
for (const [id] of [...FILTERS, ['fSort']]) {
  $(id).addEventListener('change', () => (TAB === 'lib' ? loadLib(true) : drawVoices()));
}
for (const b of document.querySelectorAll('#v-voices .tab')) b.addEventListener('click', () => pickTab(b));
$('vMore').addEventListener('click', () => loadLib(false));
$('sPick').addEventListener('click', () => showView('voices'));

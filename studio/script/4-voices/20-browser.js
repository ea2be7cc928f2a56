// The voice browser: own voices, the shared library and favourites, each row with a
// preview, a star and the way to choose the voice (adding a library voice first).

let LIB = [];
let LIBPAGE = 0;
let LIBMORE = false;
let TAB = 'mine';
let searchTimer = 0;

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

// The label first, the record's own field second.
function trait(v, k) {
  const l = isRecord(v.labels) ? v.labels[k] : '';
  return String(l || v[k] || '');
}

function match(v, q) {
  return !q || hay(v).includes(q.toLowerCase());
}

// The filter controls' values, read once per drawing rather than once per voice.
function filters() {
  return { g: $('fGender').value, a: $('fAge').value, lang: $('fLang').value, use: $('fUse').value };
}

function fil(v, f = filters()) {
  if (f.g && trait(v, 'gender') !== f.g) return false;
  if (f.a && trait(v, 'age') !== f.a) return false;
  if (f.use && !trait(v, 'use_case').includes(f.use.split('_')[0])) return false;
  if (f.lang && trait(v, 'language') !== f.lang) {
    const verified = Array.isArray(v.verified_languages) ? v.verified_languages : [];
    if (!verified.some((x) => x && x.language === f.lang)) return false;
  }
  return true;
}

function tabList() {
  if (TAB === 'lib') return LIB;
  const all = TAB === 'fav' ? Object.values(FAV.get()).filter(isRecord) : MINE;
  const q = query(), f = filters();
  return all.filter((v) => match(v, q) && fil(v, f));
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
  showCells(list, voices.map((v) => shownRow(v, TAB === 'lib' || v.lib ? 'lib' : 'mine')));
  if (TAB === 'lib') $('vMore').hidden = !LIBMORE;
}

// Moves only what changes: a narrower search takes cells out, a wider one puts them
// back in place, and cells that stay are not touched.
function showCells(list, cells) {
  const want = new Set(cells);
  for (const c of [...list.children]) if (!want.has(c)) c.remove();
  let at = list.firstChild;
  for (const c of cells) {
    if (c === at) at = at.nextSibling;
    else list.insertBefore(c, at);
  }
}

// Rows are kept per record and made anew only when what they show has changed, so
// that a keystroke over a thousand voices only picks rows; a kept row also keeps its
// playing preview. Each row sits in a cell that the style sheet lets the engine skip
// while it is off screen.
const cellOf = new WeakMap();
function shownRow(v, mode) {
  const own = mode === 'mine' || MINE.some((m) => m.voice_id === v.voice_id);
  const chosen = !!VOICE && VOICE.voice_id === v.voice_id;
  const look = [own, chosen, FAV.has(v.voice_id)].join();
  let kept = cellOf.get(v);
  if (!kept) cellOf.set(v, kept = { cell: mk('div', 'vcell'), look: null });
  if (kept.look !== look) {
    kept.cell.replaceChildren(vrow(v, own, chosen));
    kept.look = look;
  }
  return kept.cell;
}

// Every row is a copy of one template, and one handler on the list serves the buttons
// of all rows, so that a thousand rows cost little to make.
const ROW_TPL = Object.assign(document.createElement('template'), {
  innerHTML: '<div class="vrow"><button type="button" class="play" aria-label="Hörprobe">' + PLAY + '</button>'
    + '<div class="av s"></div><div class="nm"><b></b><p></p><div class="pills"></div></div>'
    + '<div class="act"><button type="button" class="star" aria-label="Favorit">★</button>'
    + '<button type="button" class="btn p">Verwenden</button></div></div>',
}).content.firstChild;
// Each row's record and whether its action button adds the voice first, for the list's
// one handler.
const rowVoice = new WeakMap();

function vrow(v, own, chosen) {
  const row = ROW_TPL.cloneNode(true);
  const [play, av, nm, act] = row.children;
  row.dataset.id = v.voice_id;
  row.classList.toggle('sel', chosen);
  if (!v.preview_url) {
    play.disabled = true;
    play.style.opacity = '0.35';
    play.title = 'Keine Hörprobe';
  }
  av.textContent = initials(v.name);
  nameBlock(nm, v);
  const [star, btn] = act.children;
  star.classList.toggle('on', FAV.has(v.voice_id));
  if (!own) btn.title = 'Zu deinen Stimmen hinzufügen und auswählen';
  else if (chosen) Object.assign(btn, { className: 'btn', textContent: 'Gewählt' });
  rowVoice.set(row, { v, add: !own });
  return row;
}

// Name and description are text; the description line is left out when there is none.
function nameBlock(nm, v) {
  const [b, p, pills] = nm.children;
  b.textContent = text0(v.name);
  const desc = v.description || (isRecord(v.labels) && v.labels.description) || '';
  if (desc) p.textContent = String(desc);
  else p.remove();
  pills.append(...labelsOf(v).map((l) => mk('span', 'pill', l)));
}

// Nothing is fetched for a preview before its button is pressed; the player itself is
// made at the first press, and from then on answers its button's clicks.
const previewOf = new WeakSet();

function rowClick(e) {
  const b = e.target.closest('button'), row = b && b.closest('.vrow'), r = row && rowVoice.get(row);
  if (!r || b.disabled) return;
  if (b.classList.contains('play')) {
    if (previewOf.has(b)) return;
    previewOf.add(b);
    player(b, () => r.v.preview_url).start();
  } else if (b.classList.contains('star')) {
    FAV.toggle(r.v);
    b.classList.toggle('on', FAV.has(r.v.voice_id));
    if (TAB === 'fav') drawVoices();
  } else if (r.add) {
    addLib(r.v, b);
  } else {
    setVoice(r.v);
    showView(BACK);
  }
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

const loadLib = pager({
  msg: 'vmsg',
  busy: 'Bibliothek wird geladen …',
  reset() {
    LIB = [];
    LIBPAGE = 0;
  },
  fetch: () => elJ(OPS.shared(LIBPAGE, $('fSort').value, libFilters())),
  take(r) {
    LIB.push(...voicesIn(r).map(libVoice));
    LIBMORE = !!(r && r.has_more);
    LIBPAGE++;
  },
  settled: () => drawVoices(),
});

function markTab(t) {
  TAB = t;
  for (const b of document.querySelectorAll('#v-voices .tab')) b.classList.toggle('on', b.dataset.t === t);
}

function pickTab(b) {
  markTab(b.dataset.t);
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
$('vlist').addEventListener('click', rowClick);
$('sPick').addEventListener('click', () => showView('voices'));

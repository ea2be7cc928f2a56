// The account's generation history, 25 items a page; an item's audio is fetched only
// when it is played or saved, and then kept.

let HLAST = '';
let HMORE = false;
// The key whose history the list shows: another key's items cannot be fetched with
// the new one, so a key change makes the next visit load afresh.
let histKey = null;

function histShow() {
  if (histKey === key()) return;
  histKey = key();
  loadHist(true);
}

function histModel(id) {
  const m = MODELS.find((x) => x.model_id === id);
  return m ? m.name : text0(id).replace(/_/g, ' ');
}

function histDate(unix) {
  const t = Number(unix);
  if (!unix || !Number.isFinite(t)) return '';
  return new Date(t * 1000).toLocaleString('de-DE', { dateStyle: 'short', timeStyle: 'short' });
}

function histFacts(h) {
  const credits = (Number(h.character_count_change_to) || 0) - (Number(h.character_count_change_from) || 0);
  return [text0(h.voice_name), histModel(h.model_id), histDate(h.date_unix),
    credits > 0 ? deNum(credits) + ' Credits' : ''].filter(Boolean).join(' · ');
}

function histRow(h) {
  const row = mk('div', 'item'), btn = mkBtn('play'), mid = mk('div', 'mid'), dl = mk('div', 'dl');
  const text = text0(h.text);
  btn.setAttribute('aria-label', 'Abspielen');
  mid.append(mk('b', '', text ? text.slice(0, 110) : 'Ohne Text'), mk('span', '', histFacts(h)));
  // One fetch for play and save alike; a failed one is forgotten so the next press retries.
  let got = null, url = null;
  const audio = () => got || (got = el(OPS.histAudio(h.history_item_id)).then((r) => r.blob())
    .catch((e) => { got = null; throw e; }));
  player(btn, async () => url || (url = URL.createObjectURL(await audio())));
  const save = mkBtn('btn', 'MP3');
  save.addEventListener('click', async () => {
    try {
      webSave(await audio(), fileStem(h.voice_name || 'Stimme', text) + '.mp3');
    } catch (e) {
      say($('hmsg'), fmtErr(e), 'err');
    }
  });
  dl.append(save);
  row.append(btn, mid, dl);
  return row;
}

const loadHist = pager({
  msg: 'hmsg',
  busy: 'Verlauf wird geladen …',
  reset() {
    HLAST = '';
    $('hist').replaceChildren();
  },
  fetch: () => elJ(OPS.history(HLAST)),
  take(r, reset) {
    const items = r && Array.isArray(r.history) ? r.history.filter(isRecord) : [];
    HMORE = !!(r && r.has_more);
    HLAST = text0((r && r.last_history_item_id) || (items.length ? items.at(-1).history_item_id : ''));
    if (reset && !items.length) $('hist').append(mk('div', 'empty', 'Noch nichts erzeugt.'));
    $('hist').append(...items.map(histRow));
  },
  settled() {
    $('hMore').hidden = !HMORE;
  },
});

$('hMore').addEventListener('click', () => loadHist(false));

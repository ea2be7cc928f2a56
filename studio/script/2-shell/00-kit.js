// UI kit: the small helpers every section of the page uses.

function $(id) {
  return document.getElementById(id);
}

// A new element with its class and plain text; never markup.
function mk(tag, cls, text) {
  const n = document.createElement(tag);
  if (cls) n.className = cls;
  if (text !== undefined) n.textContent = text;
  return n;
}

// Local storage that never throws: a private window or a full disk must not stop the page.
const LS = {
  get(k) {
    try { return localStorage.getItem(k) || ''; } catch (e) { return ''; }
  },
  set(k, v) {
    try {
      if (v) localStorage.setItem(k, v);
      else localStorage.removeItem(k);
    } catch (e) { /* storage unavailable: the setting is simply not kept */ }
  },
  // The stored JSON value, or null when absent or not JSON.
  json(k) {
    try { return JSON.parse(LS.get(k)); } catch (e) { return null; }
  },
};

function deNum(x) {
  return x.toLocaleString('de-DE');
}

// A fixed count of decimals with the German decimal comma.
function deFixed(x, digits) {
  return x.toFixed(digits).replace('.', ',');
}

const isRecord = (v) => !!v && typeof v === 'object' && !Array.isArray(v);

function say(el, text, cls) {
  el.className = cls ? 'msg ' + cls : 'msg';
  el.textContent = text;
}

function busySay(el, text) {
  el.className = 'msg';
  el.innerHTML = '<span class="fw-busy"></span>' + esc(text);
}

// Safe in text and in attribute values of either quote.
const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
function esc(v) {
  return String(v).replace(/[&<>"']/g, (c) => ESC[c]);
}

function segVal(id) {
  const b = $(id).querySelector('button.on');
  return b ? b.dataset.v : null;
}

function segSet(id, v) {
  for (const b of $(id).querySelectorAll('button')) {
    const on = b.dataset.v === String(v);
    b.classList.toggle('on', on);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
}

function segHas(id, v) {
  return [...$(id).querySelectorAll('button')].some((b) => b.dataset.v === v);
}

const NET_ERR = 'Keine Verbindung zu ElevenLabs (Internet oder Browser blockiert die Anfrage).';

// The status-line text of a failure; a value with nothing to say gets a plain
// sentence rather than "null" or "[object Object]".
function fmtErr(e) {
  let t = e && typeof e === 'object' ? e.message : e;
  if (t === undefined || t === null || t === '' || typeof t === 'object') return 'Unbekannter Fehler.';
  t = String(t);
  return /failed to fetch|networkerror|load failed/i.test(t) ? NET_ERR : t;
}

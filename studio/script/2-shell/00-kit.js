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

// A button of type "button", the type every button of the page has.
function mkBtn(cls, text) {
  const b = mk('button', cls, text);
  b.type = 'button';
  return b;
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

// Whole numbers are grouped here: the engine's number formatter loads its locale data on
// first use, which cost the start-up some 8 ms for its "0 Zeichen". Others go to it.
function deNum(x) {
  if (!Number.isSafeInteger(x) || Object.is(x, -0)) return x.toLocaleString('de-DE');
  return (x < 0 ? '-' : '') + String(Math.abs(x)).replace(/\B(?=(\d{3})+$)/g, '.');
}

// A day of the machine's calendar as de-DE writes it (1.2.2026), without the engine's
// date formatter and the locale data it loads on first use.
function deDay(d) {
  return d.getDate() + '.' + (d.getMonth() + 1) + '.' + d.getFullYear();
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

// A list loaded a page at a time into status line `o.msg` (an id). The answer is
// `load(reset)`: a further page asked for while one is on its way waits for that one,
// so no page is shown twice, and a reset drops whatever answer of the old list is
// still to come. o: busy (the waiting text), reset(), fetch() (a promise of the page),
// take(page, reset), settled() (after each load of the current list, come what may).
function pager(o) {
  let seq = 0, busy = null;
  return function load(reset) {
    if (!reset && busy) return busy;
    if (reset) {
      seq++;
      o.reset();
    }
    const my = seq;
    busySay($(o.msg), o.busy);
    const run = o.fetch().then((r) => {
      if (my !== seq) return;
      o.take(r, reset);
      say($(o.msg), '');
    }).catch((e) => {
      if (my === seq) say($(o.msg), fmtErr(e), 'err');
    }).finally(() => {
      if (busy === run) busy = null;
      if (my === seq) o.settled();
    });
    busy = run;
    return run;
  };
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

// The text of the speech view: counter, chunk hint, and the chunker that cuts a long
// text into requests within the model's limit. Lengths are UTF-16 code units.

// A sentence with its end marks, closing quotes and trailing space; a line without
// an end mark; or a run of line breaks.
const PART_RE = /[^.!?…\n]+[.!?…]+["“”»«')\]]*\s*|[^.!?…\n]+\n*|\n+/g;

// The parts of a text in order. Marks the pattern leaves out (an end mark at the start
// of a line, for instance) become parts of their own, so no character is lost.
function textParts(t) {
  const parts = [];
  PART_RE.lastIndex = 0;
  let at = 0;
  for (let m; (m = PART_RE.exec(t));) {
    if (m.index > at) parts.push(t.slice(at, m.index));
    parts.push(m[0]);
    at = PART_RE.lastIndex;
  }
  if (at < t.length) parts.push(t.slice(at));
  return parts;
}

const isHigh = (c) => c >= 0xD800 && c <= 0xDBFF;
const isLow = (c) => c >= 0xDC00 && c <= 0xDFFF;

// A cut position moved back by one where it would part a surrogate pair (unless that
// would leave nothing before it).
function pairSafe(s, at) {
  return at > 1 && isHigh(s.charCodeAt(at - 1)) && isLow(s.charCodeAt(at)) ? at - 1 : at;
}

function chunks(t, max) {
  const lim = Math.floor(max);
  if (!(lim >= 1)) throw new RangeError('Ungültige Stücklänge: ' + max);
  t = t.trim();
  if (t.length <= lim) return [t];
  const out = [];
  let cur = '';
  for (let p of textParts(t)) {
    while (p.length > lim) {
      if (cur) out.push(cur);
      cur = '';
      let cut = p.lastIndexOf(' ', lim);
      if (cut < lim * 0.5) cut = pairSafe(p, lim);
      out.push(p.slice(0, cut));
      p = p.slice(cut);
    }
    if (cur.length + p.length > lim) {
      out.push(cur);
      cur = p;
    } else {
      cur += p;
    }
  }
  if (cur.trim()) out.push(cur);
  return out.map((c) => c.trim()).filter(Boolean);
}

function chunkHint() {
  const n = chunks($('txt').value, curModel().max).length;
  $('cntHint').textContent = n > 1 ? 'wird in ' + n + ' Stücke geteilt' : '';
}

function textChanged() {
  const t = $('txt').value;
  $('cnt').textContent = deNum(t.length) + ' Zeichen';
  chunkHint();
  LS.set('snl-text', t);
  price();
}

$('txt').addEventListener('input', textChanged);

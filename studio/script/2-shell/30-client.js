// The ElevenLabs client: adds the user's key, sends JSON bodies and turns every failed
// answer into one German sentence with the answer's `status` and the service's `raw`.
const API = 'https://api.elevenlabs.io';
const USE = ['elevenlabs'];
const ICON = '../assets/appicons/sonnelo-512.png';

// Read anew for every request, so an added or deleted key counts at once.
function key() {
  const e = KS.of('elevenlabs')[0];
  return e ? String(e.key) : '';
}

async function el(path, opt = {}) {
  const o = { ...opt };
  const h = new Headers({ 'xi-api-key': key() });
  new Headers(opt.headers || {}).forEach((v, k) => h.set(k, v));
  if (o.json !== undefined) {
    o.body = JSON.stringify(o.json);
    h.set('Content-Type', 'application/json');
  }
  delete o.json;
  o.headers = h;
  const r = await fetch(API + path, o);
  if (r.ok) return r;
  const raw = await elErr(r);
  throw Object.assign(new Error(elSentence(r.status, raw)), { status: r.status, raw });
}

async function elJ(path, opt) {
  return (await el(path, opt)).json();
}

const errText = (v) => (typeof v === 'string' ? v : JSON.stringify(v));
const errEmpty = (v) => v === undefined || v === null || v === '' ||
  (typeof v === 'object' && Object.keys(v).length === 0);

// The service's error text, from whichever shape its error body has.
async function elErr(r) {
  let body = null;
  try { body = JSON.parse(await r.text()); } catch { /* no JSON: status text below */ }
  if (body === null) return r.statusText || 'Fehler ' + r.status;
  const d = body.detail;
  let t = '';
  if (!errEmpty(d)) {
    if (Array.isArray(d)) t = d.map((x) => (x && x.msg ? errText(x.msg) : JSON.stringify(x))).join('; ');
    else if (typeof d === 'object' && d.message) t = errText(d.message);
    else if (typeof d === 'object' && d.status) t = errText(d.status);
    else t = errText(d);
  }
  return t || JSON.stringify(body);
}

// Only a payment answer, or a client error that speaks of quota or credits, is the
// out-of-credit sentence; a server fault or a missing permission is not a balance.
function elSentence(status, raw) {
  const t = String(raw);
  if (status === 401) {
    return /permission/i.test(t) ? 'Deinem ElevenLabs-Key fehlt eine Berechtigung: ' + t : 'Der ElevenLabs-Key wurde abgelehnt.';
  }
  const credit = status < 500 && /quota|credits|insufficient/i.test(t) && !/permission/i.test(t);
  if (status === 402 || credit) return 'Nicht genug Guthaben im ElevenLabs-Konto.';
  return 'ElevenLabs meldet: ' + t;
}

function tierKey(name) {
  const n = String(name ?? '').toLowerCase();
  return Object.keys(TIERS()).find((k) => k && n.startsWith(k)) || (n.includes('free') ? 'free' : 'creator');
}

function usdPerCredit() {
  const t = TIERS();
  const tier = (Object.hasOwn(t, SUB.tier) && t[SUB.tier]) || t.creator || PRICE_FALLBACK.elevenlabs.tiers.creator;
  const credits = Number(tier.credits);
  return credits ? (Number(tier.usd) || 0) / credits : 0;
}

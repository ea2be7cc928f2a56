// Price list, exchange rate and the cost texts. Both loads start as soon as the script
// runs and announce themselves once, together, with the document event `fw-prices`.
const FX_URL = 'https://api.frankfurter.dev/v1/latest?from=USD&to=EUR';

const PRICE = { fx: 0.86, fxLive: false, fxDate: '', list: null };

const PRICE_FALLBACK = {
  updated: '2026-10-26',
  elevenlabs: {
    tiers: {
      free: { usd: 0, credits: 10000 },
      starter: { usd: 6, credits: 30000 },
      creator: { usd: 22, credits: 121000 },
      pro: { usd: 99, credits: 600000 },
      scale: { usd: 299, credits: 1800000 },
      business: { usd: 990, credits: 6000000 },
    },
    voice_design_credits: 1000,
  },
};

function P$() {
  return PRICE.list || PRICE_FALLBACK;
}

// The list's ElevenLabs part, or null when it has none.
function elPrices() {
  const eleven = P$().elevenlabs;
  return isRecord(eleven) ? eleven : null;
}

function TIERS() {
  const tiers = elPrices()?.tiers;
  return isRecord(tiers) ? tiers : PRICE_FALLBACK.elevenlabs.tiers;
}

async function loadRate() {
  try {
    const j = await (await fetch(FX_URL)).json();
    const r = j?.rates?.EUR;
    if (typeof r !== 'number' || !Number.isFinite(r) || r <= 0) return;
    PRICE.fx = r;
    PRICE.fxLive = true;
    PRICE.fxDate = String(j.date ?? '');
  } catch { /* the estimate stays */ }
}

async function loadPriceList() {
  let list = null;
  try {
    const r = await fetch('../assets/kestrin-prices.json', { cache: 'no-store' });
    if (r.ok) list = await r.json();
  } catch { /* the built-in list serves */ }
  PRICE.list = isRecord(list) ? list : PRICE_FALLBACK;
}

const priceReady = Promise.all([loadRate(), loadPriceList()])
  .then(() => document.dispatchEvent(new Event('fw-prices')));
document.addEventListener('fw-prices', () => price());

function money(eur) {
  return deFixed(eur, eur < 0.1 ? 3 : 2);
}

// A year-month-day text as that calendar day, wherever the machine is; other
// texts are shown as they are.
function deDate(ymd) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(ymd));
  return m ? deDay(new Date(+m[1], m[2] - 1, +m[3])) : String(ymd);
}

function fxText() {
  const day = deDate(elPrices()?.updated || P$().updated || PRICE_FALLBACK.updated);
  return PRICE.fxLive
    ? `1 $ = ${deFixed(PRICE.fx, 3)} € (EZB, ${deDate(PRICE.fxDate)}) · Tarifpreise vom ${day}`
    : `Kurs geschätzt: 1 $ ≈ ${deFixed(PRICE.fx, 2)} € · Tarifpreise vom ${day}`;
}

// The small allowance keeps a product such as 100 × 1.1 from counting one credit more.
function ttsCost() {
  const n = ($('txt')?.value ?? '').trim().length;
  const m = curModel();
  const mult = m && typeof m.mult === 'number' ? m.mult : 1;
  const credits = Math.ceil(n * mult - 1e-9);
  return { credits, usd: credits * usdPerCredit() };
}

function designCredits() {
  return Number(elPrices()?.voice_design_credits) || PRICE_FALLBACK.elevenlabs.voice_design_credits;
}

// An estimate as the views' cost lines show it; markup made of numbers only.
function costHtml(usd, credits) {
  return `<b>ca. ${money(usd * PRICE.fx)} €</b> · ≈ ${deNum(credits)} Credits`;
}

function price() {
  if (!$('cost')) return;
  const { credits, usd } = ttsCost();
  $('cost').innerHTML = credits > 0
    ? 'Kosten: ' + costHtml(usd, credits)
    : 'Kosten: Text eingeben, dann siehst du den Preis';
  $('fx').textContent = fxText() + ' · Tarif ' + SUB.tier;
  const dc = designCredits();
  $('dCost').innerHTML = 'Kosten pro Durchgang: ' + costHtml(dc * usdPerCredit(), dc) +
    ' (Schätzung, ElevenLabs berechnet Voice Design pauschal)';
}

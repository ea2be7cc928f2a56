// The family's shared key store and the providers it knows. Keys stay in this web
// view's storage and go straight to their provider; they are never logged and are
// shown only masked.
const EL_PREFIX = 'sk_';
const OPENAI_API = 'https://api.openai.com';

const PROV = {
  elevenlabs: { name: 'ElevenLabs', g: 'Musik & Stimme', url: 'https://elevenlabs.io/app/settings/api-keys', ph: EL_PREFIX + '…', d: 'Stimmen, Voiceover, Soundeffekte, Musik' },
  fal: { name: 'fal.ai', g: 'Bild & Video', url: 'https://fal.ai/dashboard/keys', ph: 'Key aus fal.ai › Dashboard › Keys', d: 'Stable Audio, FLUX, Kling und viele mehr' },
  openai: { name: 'OpenAI', g: 'Bild & Video', url: 'https://platform.openai.com/api-keys', ph: 'sk-…', d: 'GPT Image, Sora' },
  google: { name: 'Google Gemini', g: 'Bild & Video', url: 'https://aistudio.google.com/app/apikey', ph: 'AIza…', d: 'Nano Banana, Imagen, Veo' },
  replicate: { name: 'Replicate', g: 'Bild & Video', url: 'https://replicate.com/account/api-tokens', ph: 'r8_…', d: 'Tausende offene Modelle' },
  stability: { name: 'Stability AI', g: 'Bild & Video', url: 'https://platform.stability.ai/account/keys', ph: 'sk-…', d: 'Stable Diffusion, Stable Video' },
  bfl: { name: 'Black Forest Labs', g: 'Bild & Video', url: 'https://api.bfl.ai/', ph: 'Key von api.bfl.ai', d: 'FLUX direkt vom Hersteller' },
  runway: { name: 'Runway', g: 'Bild & Video', url: 'https://dev.runwayml.com/', ph: 'key_…', d: 'Gen-4 Video' },
  luma: { name: 'Luma AI', g: 'Bild & Video', url: 'https://lumalabs.ai/api/keys', ph: 'luma-…', d: 'Dream Machine, Ray' },
  pexels: { name: 'Pexels', g: 'Stock (kostenlos)', url: 'https://www.pexels.com/api/', ph: 'Key von pexels.com/api', d: 'Kostenlose Videos und Fotos' },
  pixabay: { name: 'Pixabay', g: 'Stock (kostenlos)', url: 'https://pixabay.com/api/docs/', ph: 'Key von pixabay.com/api/docs', d: 'Kostenlose Videos, Fotos und Musik' },
  unsplash: { name: 'Unsplash', g: 'Stock (kostenlos)', url: 'https://unsplash.com/oauth/applications', ph: 'Access Key', d: 'Kostenlose Fotos' },
  anthropic: { name: 'Anthropic (Claude)', g: 'Text & KI', url: 'https://console.anthropic.com/settings/keys', ph: 'sk-ant-…', d: 'Claude für Texte und Prompts' },
};

const K = 'fw-api-keys';
const KS_LOCKED = 'Der Speicher dieses Geräts ist voll oder gesperrt.';
const KS_FOREIGN = 'Der gemeinsame Key-Speicher enthält Daten, die diese App nicht lesen kann; sie bleiben unverändert.';

const ksKnown = (e) => !!e && typeof e === 'object' && Object.hasOwn(PROV, e.p);

// The store is shared with the family's other apps: entries of providers this page
// does not know, and a value it cannot parse, belong to them and are never written
// over. Reads and writes throw with a German reason instead.
const KS = {
  read() {
    let text;
    try { text = localStorage.getItem(K); } catch { throw new Error(KS_LOCKED); }
    if (text === null) return [];
    let list = null;
    try { list = JSON.parse(text); } catch { /* not ours to repair */ }
    if (!Array.isArray(list)) throw new Error(KS_FOREIGN);
    return list;
  },
  all() {
    try { return KS.read().filter(ksKnown); } catch { return []; }
  },
  save(list) {
    try { localStorage.setItem(K, JSON.stringify(list)); } catch { throw new Error(KS_LOCKED); }
  },
  add(p, key, label) {
    const list = KS.read();
    const e = { id: keyId(), p, key: String(key).trim(), label: String(label ?? '').trim() || PROV[p].name };
    list.push(e);
    KS.save(list);
    return e;
  },
  remove(id) {
    KS.save(KS.read().filter((e) => !(ksKnown(e) && e.id === id)));
  },
  of(p) { return KS.all().filter((e) => e.p === p); },
};

function keyId() {
  return Date.now().toString(36) + Math.random().toString(36).slice(2, 6);
}

function mask(key) {
  const k = String(key ?? '');
  return k.length > 10 ? k.slice(0, 4) + '…' + k.slice(-4) : '••••';
}

// true: accepted, false: refused (401), null: not checked or no clear answer.
async function validateKey(p, key) {
  const probe = p === 'elevenlabs' ? [API + OPS.user(), { 'xi-api-key': key }]
    : p === 'openai' ? [OPENAI_API + '/v1/models', { Authorization: 'Bearer ' + key }] : null;
  if (!probe) return null;
  try {
    const r = await fetch(probe[0], { headers: probe[1] });
    return r.ok ? true : r.status === 401 ? false : null;
  } catch {
    return null;
  }
}

// Option groups of the provider select: the app's own providers first, then every
// group of the table in table order with the providers left.
function provOptions(use) {
  const opt = (id) => ({ value: id, text: PROV[id].name + ' – ' + PROV[id].d });
  const groups = [{ label: 'Für diese App', opts: use.map(opt) }];
  for (const [id, p] of Object.entries(PROV)) {
    if (use.includes(id)) continue;
    let g = groups.find((x) => x.label === p.g && x !== groups[0]);
    if (!g) groups.push(g = { label: p.g, opts: [] });
    g.opts.push(opt(id));
  }
  return groups;
}

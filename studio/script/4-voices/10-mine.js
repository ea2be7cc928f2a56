// The user's own voices at the service: loaded at start-up and after key changes, and
// the voice chosen for a new user who has none yet.

let MINE = [];
// Only the newest load may set MINE: after a key change, a late answer of the old key
// would otherwise bring back the other account's voices.
let mineSeq = 0;

const voicesIn = (r) => (r && Array.isArray(r.voices) ? r.voices.filter(isRecord) : []);

// Pages of 100 up to 1,000 voices. A failure ends the paging; only when nothing came at
// all is the older list asked once, and if that fails too the first failure counts.
async function loadMine() {
  const my = ++mineSeq, list = [];
  let token = '', first = null;
  for (let page = 0; page < 10; page++) {
    let r;
    try { r = await elJ(OPS.voices(token)); } catch (e) { first = e; break; }
    list.push(...voicesIn(r));
    token = r && r.next_page_token ? String(r.next_page_token) : '';
    if (!(r && r.has_more) || !token) break;
  }
  if (first && !list.length) {
    try { list.push(...voicesIn(await elJ(OPS.voicesOld()))); } catch { throw first; }
  }
  if (my === mineSeq) MINE = list.map((v) => ({ ...v, lib: false }));
  return MINE;
}

// A new user gets a voice at once: the house voice, else one of their own making,
// else the first one offered.
function defaultVoice(list) {
  return list.find((v) => /velna/i.test(String(v.name)))
    || list.find((v) => v.category !== 'premade') || list[0];
}

async function reloadVoices() {
  let err = null;
  try { await loadMine(); } catch (e) { err = e; }
  const own = VOICE && MINE.find((v) => v.voice_id === VOICE.voice_id);
  if (own) {
    VOICE.settings = isRecord(own.settings) ? own.settings : null;
    VOICE.preview_url = text0(own.preview_url);
    $('curMeta').textContent = voiceMeta(own);
  } else if (!VOICE && MINE.length) {
    setVoice(defaultVoice(MINE), true);
  }
  if (VIEW === 'voices') drawVoices();
  if (err) say($('msg'), fmtErr(err), 'err');
}

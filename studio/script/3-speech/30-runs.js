// Text-to-speech runs: checks, cost confirmation, one request per chunk in order,
// the joined result row and the balance refresh.

let busy = false;
// Set while the cost dialog is open: until it takes the focus a second Ctrl+Enter still
// reaches the text area and must not open another dialog or start a second run.
let asking = false;

const SEED_MAX = 4294967295;
const NEIGHBOUR = 400;

function seedVal(id) {
  const t = String($(id).value).trim();
  return /^\d{1,10}$/.test(t) ? Math.min(Number(t), SEED_MAX) : null;
}

// Everything a run asks with, taken once at its start, so that a control changed
// while the run goes on cannot mix two voices or models in one file.
function runSettings() {
  return {
    voice: VOICE,
    model: curModel(),
    vals: getVals(),
    lang: $('lang').value,
    norm: $('norm').value,
    seed: seedVal('seed'),
    want: curWant(),
    pref: $('qual').value,
  };
}

// Neighbour text is cut at a code unit; half a surrogate pair at the cut is dropped.
const tailOf = (t) => t.slice(isLow(t.charCodeAt(t.length - NEIGHBOUR)) ? 1 - NEIGHBOUR : -NEIGHBOUR);
const headOf = (t) => t.slice(0, isHigh(t.charCodeAt(NEIGHBOUR - 1)) ? NEIGHBOUR - 1 : NEIGHBOUR);

function bodyFor(text, prev, next, s) {
  const id = s.model.model_id;
  const v3 = v3Id(id);
  const b = { text, model_id: id, voice_settings: apiSettings(s.vals, v3) };
  if (!v3 && prev) b.previous_text = tailOf(prev);
  if (!v3 && next) b.next_text = headOf(next);
  if (s.lang && !id.includes('multilingual_v2')) b.language_code = s.lang;
  if (s.norm !== 'auto') b.apply_text_normalization = s.norm;
  if (s.seed !== null) b.seed = s.seed;
  return b;
}

function noteFor(f, want) {
  const [codec, rate, kbps] = String(f).split('_');
  if (codec === 'mp3') return (want === 'wav' ? 'WAV (aus MP3 ' + kbps + ' kbit/s)' : 'MP3 ' + kbps + ' kbit/s');
  return 'WAV ' + String(Number(rate) / 1000).replace('.', ',') + ' kHz';
}

function costLine(s, text, n) {
  return s.voice.name + ' · ' + s.model.name + ' · ' + deNum(text.length) + ' Zeichen' +
    (n > 1 ? ' · ' + n + ' Stücke' : '') + ' · ' + s.want.toUpperCase();
}

async function generate() {
  if (busy || asking) return;
  const text = $('txt').value.trim();
  if (!text) {
    say($('msg'), 'Bitte zuerst einen Text eintippen.', 'err');
    $('txt').focus();
    return;
  }
  if (!VOICE) {
    say($('msg'), NO_VOICE, 'err');
    showView('voices');
    return;
  }
  const s = runSettings();
  const list = chunks(text, s.model.max);
  const c = ttsCost();
  price();
  if (SUB.left !== null && SUB.left !== undefined && c.credits > SUB.left) {
    say($('msg'), 'Dafür reicht dein Guthaben nicht: ' + deNum(c.credits) + ' Credits nötig, ' + deNum(SUB.left) + ' übrig.', 'err');
    return;
  }
  asking = true;
  let yes = false;
  try {
    yes = await confirmCost({ what: costLine(s, text, list.length), usd: c.usd, credits: c.credits });
  } finally {
    asking = false;
  }
  if (!yes) return;
  busy = true;
  $('go').disabled = true;
  try {
    await runChunks(s, text, list);
  } finally {
    busy = false;
    $('go').disabled = false;
    loadSub();
  }
}

async function runChunks(s, text, list) {
  const n = list.length;
  const parts = [];
  let joined = false;
  try {
    for (let i = 0; i < n; i++) {
      busySay($('msg'), n === 1 ? 'Voiceover wird erzeugt …' : 'Voiceover wird erzeugt … Stück ' + (i + 1) + ' von ' + n);
      parts.push(await ttsOnce(s.voice.voice_id, bodyFor(list[i], list[i - 1], list[i + 1], s), s.want, s.pref));
    }
    const res = await joinParts(parts, s.want);
    joined = true;
    await addResult({ ...res, note: noteFor(parts[0].fmt, s.want) }, text, s.voice.name, s.model.name);
    say($('msg'), '✓ Fertig', 'ok');
  } catch (e) {
    say($('msg'), fmtErr(e), 'err');
    if (parts.length && !joined) await keepPaid(s, text, parts, n, e);
  }
}

// The parts already made are paid for, so whatever of them can still be joined becomes
// a row marked as incomplete, whether a later chunk failed or the join did.
async function keepPaid(s, text, parts, n, e) {
  let got, mp3;
  try {
    got = await joinPaid(parts, s.want, n);
    if (!got) return;
    mp3 = s.want === 'wav' && !isWav(got.res.blob);
    const why = [got.kept < n ? got.kept + ' von ' + n + ' Stücken' : '', mp3 ? 'MP3 statt WAV' : ''].filter(Boolean);
    const note = noteFor(parts[0].fmt, mp3 ? 'mp3' : s.want) + ' · unvollständig' + (why.length ? ': ' + why.join(', ') : '');
    await addResult({ ...got.res, note }, text, s.voice.name, s.model.name);
  } catch {
    return;
  }
  say($('msg'), fmtErr(e) + ' ' + keptSentence(got.kept, n, got.kept === parts.length, mp3), 'err');
}

// first: the kept parts are the first ones of the text, in order.
function keptSentence(k, n, first, mp3) {
  let who;
  if (k === n) who = n === 1 ? 'Das Stück steht' : 'Alle ' + n + ' Stücke stehen';
  else if (first) who = k === 1 ? 'Das erste von ' + n + ' Stücken steht' : 'Die ersten ' + k + ' von ' + n + ' Stücken stehen';
  else who = k === 1 ? 'Eines von ' + n + ' Stücken steht' : k + ' von ' + n + ' Stücken stehen';
  return who + ' als unvollständiges Voiceover' + (mp3 ? ' im MP3-Format' : '') + ' in der Liste.';
}

$('go').addEventListener('click', generate);
$('txt').addEventListener('keydown', (e) => {
  if (e.key !== 'Enter' || !(e.ctrlKey || e.metaKey)) return;
  e.preventDefault();
  $('go').click();
});
$('norm').addEventListener('change', () => LS.set('snl-norm', $('norm').value));
$('seed').addEventListener('input', () => LS.set('snl-seed', $('seed').value));

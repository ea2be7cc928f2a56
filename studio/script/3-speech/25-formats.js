// Output formats: the quality list each tier allows, the candidates of one request,
// the formats the service refused, and the audio of an answer as WAV or MP3.

const QUAL = {
  wav: [
    ['wav_48000', '48 kHz · Studio'], ['wav_44100', '44,1 kHz · CD'],
    ['mp3_44100_192', '44,1 kHz · aus MP3 192 umgewandelt'], ['wav_32000', '32 kHz'],
    ['wav_24000', '24 kHz'], ['wav_22050', '22,05 kHz'], ['wav_16000', '16 kHz'],
  ],
  mp3: [
    ['mp3_44100_192', '192 kbit/s · beste'], ['mp3_44100_128', '128 kbit/s · Standard'],
    ['mp3_44100_96', '96 kbit/s'], ['mp3_44100_64', '64 kbit/s'], ['mp3_22050_32', '32 kbit/s · klein'],
  ],
};

const TRANK = { free: 0, starter: 1, creator: 2, pro: 3, scale: 4, business: 5, enterprise: 6 };
const NEED_TXT = { 2: 'ab Creator', 3: 'ab Pro' };

const tierRank = () => ownOf(TRANK, SUB.tier) ?? 2;

function fmtNeed(f) {
  if (/^(wav|pcm)_(44100|48000)$/.test(f)) return 3;
  return f === 'mp3_44100_192' ? 2 : 0;
}

const tierOk = (f) => tierRank() >= fmtNeed(f);

const curWant = () => (segVal('fmt') === 'mp3' ? 'mp3' : 'wav');

function fillQual() {
  const c = curWant();
  const stored = LS.get('snl-q-' + c);
  const rows = QUAL[c];
  $('qual').replaceChildren(...rows.map(([f, t]) => {
    const ok = tierOk(f);
    const o = new Option(ok ? t : t + ' · ' + NEED_TXT[fmtNeed(f)] + '-Tarif', f);
    o.disabled = !ok;
    return o;
  }));
  const allowed = rows.map(([f]) => f).filter(tierOk);
  $('qual').value = allowed.includes(stored) ? stored : allowed[0];
}

// The sample rate named in a format, e.g. 44100 for mp3_44100_192.
function fmtRate(f) {
  const m = /_(\d+)/.exec(String(f));
  return m ? Number(m[1]) : 48000;
}

function fmtTries(want, pref) {
  const rate = fmtRate(pref);
  const raw = want === 'mp3'
    ? [pref, 'mp3_44100_192', 'mp3_44100_128', 'mp3_44100_64']
    : [pref, 'pcm_' + rate, 'wav_48000', 'pcm_48000', 'wav_44100', 'pcm_44100', 'wav_32000', 'pcm_32000',
      'wav_24000', 'pcm_24000', 'mp3_44100_192', 'mp3_44100_128'];
  return [...new Set(raw.filter(Boolean))].filter(tierOk);
}

// Formats the service refused for the account in use; a different key or tier may
// well accept them, so the set starts afresh when either changes.
const FMT_BAD = new Set();
let fmtAcct = '';

function fmtAccount() {
  const e = KS.of('elevenlabs')[0];
  return (e ? e.id : '') + '|' + SUB.tier;
}

function fmtFresh() {
  const a = fmtAccount();
  if (a !== fmtAcct) {
    FMT_BAD.clear();
    fmtAcct = a;
  }
  return a;
}

// Only a client refusal whose text names the output format: a format name or its codec,
// or words about format, bit rate or sample rate. A plan or tier word alone is not enough,
// since a voice or model the plan lacks is refused in the same words, and marking every
// candidate refused for it would fail each later run. Nor is a rate limit, a key or
// credit problem, a server fault or a word inside another word ("information").
const FMT_STATUS = [400, 403, 422];
const FMT_WORDS = /(?<![a-z])(formats?|outputs?|mp3|pcm|wav|ulaw|opus|kbps|bit ?rates?|sample[ _]?rates?)(?![a-z])/i;

function fmtErrIs(e) {
  return !!e && FMT_STATUS.includes(e.status) && FMT_WORDS.test(String(e.raw ?? ''));
}

async function audioFrom(r, f) {
  const bytes = await r.arrayBuffer();
  const rate = fmtRate(f);
  const riff = bytes.byteLength >= 4 && String.fromCharCode(...new Uint8Array(bytes, 0, 4)) === 'RIFF';
  if (f.startsWith('pcm') || (f.startsWith('wav') && !riff)) return { wav: wavFromPCM(bytes, rate, 1), fmt: f };
  if (f.startsWith('wav')) return { wav: new Blob([bytes], { type: 'audio/wav' }), fmt: f };
  return { mp3: new Blob([bytes], { type: 'audio/mpeg' }), fmt: f };
}

const FMT_NONE = 'ElevenLabs hat alle passenden Ausgabeformate für deinen Tarif abgelehnt. Wähle ein anderes Format oder eine andere Qualität.';

async function withFormats(want, pref, call) {
  const acct = fmtFresh();
  const list = fmtTries(want, pref).filter((f) => !FMT_BAD.has(f));
  if (!list.length) throw new Error(FMT_NONE);
  let last = null;
  for (const f of list) {
    try {
      return await audioFrom(await call(f), f);
    } catch (e) {
      last = e;
      if (!fmtErrIs(e)) throw e;
      if (fmtAccount() === acct) FMT_BAD.add(f);
    }
  }
  throw last;
}

// pref: the quality to ask for first.
function ttsOnce(vid, body, want, pref) {
  return withFormats(want, pref, (f) => el(OPS.tts(vid, f), { method: 'POST', json: body }));
}

$('fmt').addEventListener('change', () => {
  LS.set('snl-fmt', segVal('fmt'));
  fillQual();
});
$('qual').addEventListener('change', () => LS.set('snl-q-' + curWant(), $('qual').value));

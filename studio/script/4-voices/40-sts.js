// Speech-to-speech: one recording spoken anew by the chosen voice, with the speech
// view's format, quality, settings and seed.

const STS_CREDITS_PER_MIN = 1000;
const STS_MAX_BYTES = 52428800;

let SFILE = null;
let SDUR = null;
// Counts the recordings taken, so that a late length of an earlier one is dropped.
let sMeasure = 0;

// Credits by length; the small allowance keeps 90 s from counting one credit more.
function stsCost() {
  if (!SDUR) return undefined;
  const credits = Math.ceil((SDUR * STS_CREDITS_PER_MIN) / 60 - 1e-9);
  return { credits, usd: credits * usdPerCredit() };
}

function stsPrice() {
  const c = stsCost();
  $('sCost').innerHTML = c
    ? 'Kosten: ' + costHtml(c.usd, c.credits) + ' (Schätzung nach Länge)'
    : 'Kosten: Aufnahme wählen';
}

function stsVoice() {
  $('sAv').textContent = VOICE ? initials(VOICE.name) : '?';
  $('sName').textContent = VOICE ? VOICE.name : 'Keine Stimme gewählt';
  $('sMeta').textContent = VOICE ? voiceMeta(VOICE) : 'Bitte eine Stimme auswählen';
}

// Whole seconds as minutes and two-digit seconds: 119.7 s reads 2:00.
function minSec(secs) {
  const s = Math.round(secs);
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

const isVideoFile = (f) => String(f.type).startsWith('video') || /\.(mov|mp4|m4v)$/i.test(String(f.name));

function setSFile(f) {
  if (!f) return;
  const my = ++sMeasure;
  SFILE = f;
  SDUR = null;
  const head = f.name + ' · ' + mbText(f.size);
  $('sInfo').textContent = head + ' · Länge wird gemessen …';
  const media = document.createElement(isVideoFile(f) ? 'video' : 'audio');
  const url = URL.createObjectURL(f);
  const done = (text) => {
    URL.revokeObjectURL(url);
    if (my !== sMeasure) return;
    $('sInfo').textContent = text;
    stsPrice();
  };
  media.preload = 'metadata';
  media.addEventListener('loadedmetadata', () => {
    const d = Number.isFinite(media.duration) ? media.duration : null;
    if (my === sMeasure) SDUR = d;
    done(d === null ? head : head + ' · ' + minSec(d) + ' min');
  });
  media.addEventListener('error', () => done(f.name + ' · Länge unbekannt'));
  media.src = url;
}

// The file name without its last extension: interview.take2.m4a reads interview.take2.
function stsTitle(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// The service's settings for a conversion: no speed and no v3 stability, whatever
// model the speech view uses.
function stsSettings(v) {
  return { stability: v.stab, similarity_boost: v.sim, style: v.style, use_speaker_boost: v.boost };
}

function stsForm(run, settings) {
  const fd = new FormData();
  fd.append('audio', run.file, run.file.name);
  fd.append('model_id', run.model);
  fd.append('voice_settings', JSON.stringify(settings));
  fd.append('remove_background_noise', run.noise ? 'true' : 'false');
  if (run.seed !== null) fd.append('seed', String(run.seed));
  return fd;
}

// The sentence that stops a run before the confirmation, or null.
function stsRefusal() {
  if (!SFILE) return 'Bitte zuerst eine Aufnahme wählen.';
  if (!VOICE) return NO_VOICE;
  if (SFILE.size > STS_MAX_BYTES) return 'Die Datei ist größer als 50 MB. Bitte kürzen oder als MP3/M4A exportieren.';
  if (!$('sModel').options.length) return 'Die Modelle werden noch geladen. Bitte gleich noch einmal versuchen.';
  return null;
}

async function stsRun() {
  const no = stsRefusal();
  if (no) {
    say($('smsg'), no, 'err');
    if (no === NO_VOICE) showView('voices');
    return;
  }
  // What the dialog names is what is sent and what the row says, even when the
  // recording, the voice or the model change while the request runs.
  const sel = $('sModel');
  const run = {
    file: SFILE, voice: VOICE, model: sel.value, modelName: sel.options[sel.selectedIndex].text,
    noise: $('sNoise').checked, seed: seedVal('seed'), want: curWant(), pref: $('qual').value,
  };
  const c = stsCost();
  const ok = await confirmCost({
    what: run.file.name + ' → ' + run.voice.name + ' · ' + run.modelName + ' · ' + run.want.toUpperCase(),
    usd: c && c.usd, credits: c && c.credits, extra: 'Schätzung nach Länge der Aufnahme.',
  });
  if (!ok) return;
  const settings = stsSettings(getVals());
  $('sGo').disabled = true;
  busySay($('smsg'), 'Stimme wird umgewandelt …');
  try {
    await stsConvert(run, settings);
    say($('smsg'), '✓ Fertig', 'ok');
  } catch (e) {
    say($('smsg'), fmtErr(e), 'err');
  } finally {
    $('sGo').disabled = false;
    loadSub();
  }
}

async function stsConvert(run, settings) {
  const res = await withFormats(run.want, run.pref,
    (f) => el(OPS.sts(run.voice.voice_id, f), { method: 'POST', body: stsForm(run, settings) }));
  let blob = res.wav || res.mp3, ab;
  if (run.want === 'wav' && !isWav(blob)) {
    ab = await decode(blob);
    blob = await wavFromBuffer(ab);
  }
  await addResult({ blob, ab, note: noteFor(res.fmt, run.want) }, stsTitle(run.file.name), run.voice.name,
    run.modelName, { host: $('sres') });
}

dropZone($('sDrop'), $('sFile'), (files) => setSFile(files[0]));
$('sModel').addEventListener('change', () => LS.set('snl-smodel', $('sModel').value));
$('sGo').addEventListener('click', stsRun);
document.addEventListener('fw-prices', stsPrice);

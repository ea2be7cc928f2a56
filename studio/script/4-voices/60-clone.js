// Instant voice cloning: recordings of a speaker become an own voice of the account,
// which then becomes the chosen one. Costs no credits, so nothing is confirmed.

let CFILES = [];

const CLONE_EXT = /\.(wav|mp3|m4a|aac|aif|aiff|flac|ogg|mp4|mov)$/i;
const cloneable = (f) => /^(audio|video)\//.test(String(f.type)) || CLONE_EXT.test(String(f.name));

// Only a refusal that names the cloning right, or the subscription or plan as a word:
// "explanation" says nothing about the tier.
const CLONE_TIER = /can_not_use_instant_voice_cloning|(?<![a-z])(subscriptions?|plans?)(?![a-z])/i;

function drawFiles() {
  $('cList').replaceChildren(...CFILES.map((f) => {
    const row = mk('div', 'row'), rm = mkBtn('btn', 'Entfernen');
    rm.addEventListener('click', () => dropFiles([f]));
    row.append(mk('span', '', f.name + ' · ' + mbText(f.size)), rm);
    return row;
  }));
}

function addFiles(files) {
  CFILES.push(...[...files].filter(cloneable));
  drawFiles();
}

function cloneLabels() {
  const labels = {};
  for (const [key, id] of [['gender', 'cGender'], ['age', 'cAge'], ['language', 'cLang']]) {
    if ($(id).value) labels[key] = $(id).value;
  }
  const accent = $('cAccent').value.trim();
  if (accent) labels.accent = accent;
  return labels;
}

function cloneForm(name, desc, labels, files) {
  const fd = new FormData();
  fd.append('name', name);
  if (desc) fd.append('description', desc);
  fd.append('remove_background_noise', $('cNoise').checked ? 'true' : 'false');
  if (Object.keys(labels).length) fd.append('labels', JSON.stringify(labels));
  for (const f of files) fd.append('files', f, f.name);
  return fd;
}

function cloneRefusal(name) {
  if (!name) return ['Bitte einen Namen eingeben.', 'cName'];
  if (!CFILES.length) return ['Bitte mindestens eine Audiodatei hinzufügen.'];
  if (!$('cOk').checked) return ['Bitte bestätigen, dass du die Rechte an der Stimme hast.'];
  return null;
}

// Each file given leaves the list once: a removed row, or what a finished request sent,
// while a recording added during that request stays.
function dropFiles(files) {
  for (const f of files) {
    const i = CFILES.indexOf(f);
    if (i >= 0) CFILES.splice(i, 1);
  }
  drawFiles();
}

async function cloneRun() {
  const name = $('cName').value.trim();
  const no = cloneRefusal(name);
  if (no) {
    say($('cmsg'), no[0], 'err');
    if (no[1]) $(no[1]).focus();
    return;
  }
  const desc = $('cDesc').value.trim();
  const labels = cloneLabels();
  const sent = [...CFILES];
  const fd = cloneForm(name, desc, labels, sent);
  $('cGo').disabled = true;
  busySay($('cmsg'), 'Stimme wird geklont …');
  try {
    const ans = await elJ(OPS.clone(), { method: 'POST', body: fd });
    if (!ans || !ans.voice_id) throw new Error(NO_VOICE_ID);
    const v = { voice_id: ans.voice_id, name, labels, preview_url: '', category: 'cloned', description: desc };
    MINE.unshift(v);
    setVoice(v);
    dropFiles(sent);
    $('cName').value = '';
    $('cDesc').value = '';
    $('cOk').checked = false;
    say($('cmsg'), '✓ „' + name + '“ ist fertig und ausgewählt. Unter „Sprechen“ direkt ausprobieren.', 'ok');
  } catch (e) {
    const tier = CLONE_TIER.test(String((e && e.raw) ?? ''));
    say($('cmsg'), tier ? 'Dein ElevenLabs-Tarif kann noch keine Stimmen klonen (mindestens Starter).' : fmtErr(e), 'err');
  } finally {
    $('cGo').disabled = false;
  }
}

dropZone($('cDrop'), $('cFiles'), addFiles);
$('cGo').addEventListener('click', cloneRun);

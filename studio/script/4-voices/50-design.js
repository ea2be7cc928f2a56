// Voice design: proposals made from a description, each playable and saveable as an
// own voice, which then becomes the chosen one.

function dVals() {
  $('dLoudV').textContent = Math.round(Number($('dLoud').value) * 100) + ' %';
  $('dGuideV').textContent = String(Number($('dGuide').value)).replace('.', ',');
}

function dAutoShown() {
  const on = $('dAuto').checked;
  $('dText').disabled = on;
  $('dText').style.opacity = on ? '0.45' : '';
}

function designBody(desc, text, auto) {
  const b = {
    voice_description: desc,
    model_id: $('dModel').value,
    loudness: Number($('dLoud').value),
    guidance_scale: Number($('dGuide').value),
  };
  if (auto) b.auto_generate_text = true;
  else b.text = text;
  const seed = seedVal('dSeed');
  if (seed !== null) b.seed = seed;
  if ($('dEnh').checked) b.should_enhance = true;
  return b;
}

const pathGone = (e) => e && (e.status === 404 || e.status === 405);

// The current path first; the older one only when the service does not know the first.
async function postNewOrOld(path, oldPath, body, oldBody = body) {
  try {
    return await elJ(path, { method: 'POST', json: body });
  } catch (e) {
    if (!pathGone(e)) throw e;
    return elJ(oldPath, { method: 'POST', json: oldBody });
  }
}

function designRequest(body) {
  const { model_id, ...older } = body;
  return postNewOrOld(OPS.design(), OPS.designOld(), body, older);
}

const NUM_WORD = { 1: 'Ein Vorschlag', 2: 'Zwei Vorschläge', 3: 'Drei Vorschläge' };

function designDone(n) {
  const what = NUM_WORD[n] || n + ' Vorschläge';
  return '✓ ' + what + (n === 1 ? ' – anhören und speichern, wenn er passt.' : ' – anhören und den besten speichern.');
}

async function design() {
  const desc = $('dDesc').value.trim();
  const text = $('dText').value.trim();
  const auto = $('dAuto').checked;
  if (desc.length < 20) {
    say($('dmsg'), 'Bitte die Stimme etwas genauer beschreiben (mindestens 20 Zeichen).', 'err');
    $('dDesc').focus();
    return;
  }
  if (!auto && text.length < 100) {
    say($('dmsg'), 'Der Probetext braucht mindestens 100 Zeichen – oder „automatisch erzeugen“ anhaken.', 'err');
    $('dText').focus();
    return;
  }
  const credits = designCredits();
  const model = $('dModel');
  const ok = await confirmCost({
    what: 'Voice Design · 3 Vorschläge · ' + model.options[model.selectedIndex].text,
    usd: credits * usdPerCredit(), credits,
    extra: 'Schätzung – ElevenLabs berechnet Voice Design pauschal pro Durchgang.',
  });
  if (!ok) return;
  $('dGo').disabled = true;
  busySay($('dmsg'), 'Stimmen werden entworfen … das dauert ein paar Sekunden');
  $('dRes').replaceChildren();
  try {
    const ans = await designRequest(designBody(desc, text, auto));
    const list = ans && Array.isArray(ans.previews) ? ans.previews.filter(isRecord) : [];
    if (!list.length) throw new Error('ElevenLabs hat keine Vorschläge geliefert.');
    list.forEach((p, i) => $('dRes').append(proposalRow(p, i + 1, desc)));
    if (auto && typeof ans.text === 'string') $('dText').value = ans.text;
    say($('dmsg'), designDone(list.length), 'ok');
  } catch (e) {
    say($('dmsg'), fmtErr(e), 'err');
  } finally {
    $('dGo').disabled = false;
    loadSub();
  }
}

function base64Blob(b64, type) {
  const bin = atob(String(b64));
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type });
}

// A missing length reads as 0 or NaN and is left out like a zero one.
function proposalFacts(p) {
  const secs = Number(p.duration_secs);
  const dur = Number.isFinite(secs) && secs !== 0 ? deFixed(secs, 1) + ' s · ' : '';
  return dur + (p.language ? String(p.language) : '');
}

// The address lives as long as the page: a saved voice without a preview of its own
// plays from it.
function proposalRow(p, n, desc) {
  const type = p.media_type ? String(p.media_type) : 'audio/mpeg';
  const url = URL.createObjectURL(base64Blob(p.audio_base_64 ?? '', type));
  const row = mk('div', 'vrow'), play = mkBtn('play'), nm = mk('div', 'nm');
  const act = mk('div', 'act'), save = mkBtn('btn p', 'Speichern');
  player(play, () => url);
  play.setAttribute('aria-label', 'Anhören');
  nm.append(mk('b', '', 'Vorschlag ' + n), mk('p', '', proposalFacts(p)));
  act.append(save);
  row.append(play, mk('div', 'av s', String(n)), nm, act);
  save.addEventListener('click', () => saveProposal(p, url, desc, save));
  return row;
}

// A voice without an id could be chosen but never spoken with.
const NO_VOICE_ID = 'ElevenLabs hat keine Stimmen-ID zurückgegeben.';

// The description up to its first comma or full stop, at most 40 characters.
function proposedName(desc) {
  return desc.split(/[,.]/)[0].slice(0, 40);
}

async function saveProposal(p, url, desc, btn) {
  const name = await askName('Wie soll die Stimme heißen?', proposedName(desc));
  if (!name) return;
  btn.disabled = true;
  busySay($('dmsg'), 'Stimme wird gespeichert …');
  try {
    const ans = await postNewOrOld(OPS.saveDesign(), OPS.saveDesignOld(),
      { voice_name: name, voice_description: desc.slice(0, 1000), generated_voice_id: p.generated_voice_id });
    if (!ans || !ans.voice_id) throw new Error(NO_VOICE_ID);
    const v = {
      voice_id: ans.voice_id, name, labels: isRecord(ans.labels) ? ans.labels : {},
      preview_url: ans.preview_url || url, category: 'generated', description: desc,
    };
    MINE.unshift(v);
    setVoice(v);
    say($('dmsg'), '✓ „' + name + '“ gespeichert und ausgewählt.', 'ok');
    btn.textContent = 'Gespeichert';
  } catch (e) {
    btn.disabled = false;
    say($('dmsg'), fmtErr(e), 'err');
  }
}

for (const id of ['dLoud', 'dGuide']) $(id).addEventListener('input', dVals);
$('dAuto').addEventListener('change', dAutoShown);
$('dGo').addEventListener('click', design);
dVals();

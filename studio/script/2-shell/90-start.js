// Page start-up: the setup screen without an ElevenLabs key, else the studio with
// the user's last settings. Runs again after the first key is saved and after the
// last one is deleted.

const SETUP = {
  title: 'ElevenLabs-Key eingeben',
  text: 'Sonnelo läuft mit deinem eigenen ElevenLabs-Konto. Einmal den Key eingeben, fertig.',
  steps: [
    'Bei <a href="https://elevenlabs.io/" target="_blank" rel="noopener noreferrer">elevenlabs.io</a> anmelden.',
    'Profil › API Keys › „Create API Key“ und alle Rechte erlauben (Text to Speech, Voices, Voice Generation, History, User).',
    'Key hier einfügen (beginnt mit sk_), fertig.',
  ],
};

function hasElKey() {
  return KS.of('elevenlabs').length > 0;
}

function reloadAccount() {
  loadSub();
  loadModels();
  reloadVoices();
}

function start() {
  if (!hasElKey()) {
    $('app').hidden = true;
    $('setup').hidden = false;
    setupScreen($('setup'), { icon: ICON, ...SETUP, allowed: USE, onDone: () => start() });
    return;
  }
  $('setup').hidden = true;
  $('app').hidden = false;
  keysCard($('keys'), USE, () => (hasElKey() ? reloadAccount() : start()));
  restoreSettings();
  reloadAccount();
  showView('tts');
}

// Controls are set directly, so their handlers do not run; the dependent updates
// are called explicitly. A stored value that no control offers is left out.
function restoreSettings() {
  $('txt').value = LS.get('snl-text');
  const f = LS.get('snl-fmt');
  if (f && segHas('fmt', f)) segSet('fmt', f);
  fillQual();
  const n = LS.get('snl-norm');
  if (n && [...$('norm').options].some((o) => o.value === n)) $('norm').value = n;
  $('seed').value = LS.get('snl-seed');
  stsVoice();
  markTab(LS.get('snl-tab') === 'fav' ? 'fav' : 'mine');
  const v = storedVoice();
  if (v) setVoice(v, true);
  showVals();
  textChanged();
}

function storedVoice() {
  const v = LS.json('snl-voice');
  return v && typeof v === 'object' && typeof v.voice_id === 'string' ? v : null;
}

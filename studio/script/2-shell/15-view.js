// View switching between the seven sections of the shell.
const VIEWS = ['tts', 'sts', 'voices', 'design', 'clone', 'history', 'keys'];
let VIEW = 'tts';
let BACK = 'tts';
let histLoaded = false;

function showView(v) {
  if (v === 'voices' && (VIEW === 'tts' || VIEW === 'sts')) BACK = VIEW;
  VIEW = v;
  for (const b of document.querySelectorAll('.side .nav')) b.classList.toggle('on', b.dataset.v === v);
  for (const n of VIEWS) $('v-' + n).hidden = n !== v;
  if (stopCur) stopCur();  // the playing audio's stop, if any
  if (v === 'voices' && typeof drawVoices === 'function') drawVoices();
  if (v === 'history' && !histLoaded) {
    histLoaded = true;
    if (typeof loadHist === 'function') loadHist(true);
  }
  if (v === 'tts') setTimeout(() => $('txt').focus(), 60);
}

for (const b of document.querySelectorAll('.side .nav')) b.addEventListener('click', () => showView(b.dataset.v));

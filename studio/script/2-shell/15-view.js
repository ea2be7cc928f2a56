// View switching between the seven sections of the shell.
const VIEWS = ['tts', 'sts', 'voices', 'design', 'clone', 'history', 'keys'];
let VIEW = 'tts';
let BACK = 'tts';

function showView(v) {
  if (v === 'voices' && (VIEW === 'tts' || VIEW === 'sts')) BACK = VIEW;
  VIEW = v;
  for (const b of document.querySelectorAll('.side .nav')) b.classList.toggle('on', b.dataset.v === v);
  for (const n of VIEWS) $('v-' + n).hidden = n !== v;
  if (stopCur) stopCur();  // the playing audio's stop, if any
  if (v === 'voices') drawVoices();
  if (v === 'history') histShow();
  if (v === 'tts') setTimeout(() => $('txt').focus(), 60);
}

for (const b of document.querySelectorAll('.side .nav')) b.addEventListener('click', () => showView(b.dataset.v));

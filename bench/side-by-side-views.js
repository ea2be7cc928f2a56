// Every view and dialog of the studio, brought up one after the other from the fakes'
// fixed data, each handed to `snap(name)` once it shows. Runs as the body of an async
// function in the studio page of either engine; the caller defines `snap`, which
// answers once the picture is taken. Buttons are pressed with the DOM's click, so no
// pointer hovers anything. Starts on the setup screen (no key stored) and answers the
// names snapped, in order.
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function until(what, test, ms = 20000) {
  for (const end = performance.now() + ms; ; await sleep(50)) {
    const v = test();
    if (v) return v;
    if (performance.now() > end) throw new Error('timed out waiting for ' + what);
  }
}
const one = (sel) => document.querySelector(sel);
const press = async (sel) => (await until(sel, () => one(sel))).click();
// Nothing moves while a picture is taken, and no caret blinks into it.
const still = document.createElement('style');
still.textContent = '*,*::before,*::after{animation:none!important;transition:none!important;caret-color:transparent!important}';
document.head.append(still);
const shots = [];
async function show(name) {
  await document.fonts.ready;
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  await sleep(300);
  await snap(name);
  shots.push(name);
}
function typeInto(field, text) {
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}
const silentWav = (name, secs) => new File([wavFromPCM(new ArrayBuffer(secs * 16000), 8000, 1)], name, { type: 'audio/wav' });
function drop(zone, files) {
  const dt = new DataTransfer();
  for (const f of files) dt.items.add(f);
  $(zone).dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
}
const dialogYes = () => until('a dialog', () => one('.cmodal .cyes'));
const ended = (line, button) => !$(button).disabled && /✓|err/.test($(line).textContent + ' ' + $(line).className);
const top = () => { for (const s of document.querySelectorAll('section.main, #setup')) s.scrollTop = 0; scrollTo(0, 0); };

// First run: the setup screen, then its form refusing a key that is no ElevenLabs key.
await until('the setup screen', () => one('#setup .kform'));
await show('setup');
typeInto(one('#setup .kk'), 'abcdefghijkl');
one('#setup .kgo').click();
await until('the refusal', () => one('#setup .kform .msg.err'));
await show('setup-refused');

// The key of the fakes, stored as the form would, and the studio started on it.
localStorage.setItem('fw-api-keys', JSON.stringify([{ id: 'k1', p: 'elevenlabs', key: 'sk_bench0123456789abcdef0123456789abcdef0123456789ab', label: 'ElevenLabs' }]));
start();
await until('the balance, the models and the voices', () => !$('bal').hidden && $('model').options.length > 0 && MINE.length > 0);
await until('the text field\'s focus', () => document.activeElement === $('txt'));
await show('speech-empty');

// Voices: mine, the library (one starred), favourites; then one chosen.
showView('voices');
await press('#v-voices .tab[data-t="mine"]');
await until('my voices', () => one('#vlist .vrow'));
await show('voices-mine');
typeInto($('vq'), 'Anna');
await until('the search', () => $('vlist').querySelectorAll('.vrow').length === 1);
await show('voices-search');
typeInto($('vq'), '');
await press('#v-voices .tab[data-t="lib"]');
await until('the library', () => one('#vlist .vrow') && TAB === 'lib');
one('#vlist .vrow .star').click();
await show('voices-library');
await press('#v-voices .tab[data-t="fav"]');
await until('the favourites', () => one('#vlist .vrow'));
await show('voices-favourites');
await press('#v-voices .tab[data-t="mine"]');
await press('#vlist .vrow[data-id="vAnnaDe01"] .act .btn');
await until('the speech view', () => VIEW === 'tts');

// Speech: the cost dialog, then a WAV and an MP3 row, and the voice settings open.
typeInto($('txt'), 'Hallo aus dem Fenster. Das ist ein kurzer Satz für den Vergleich der Ansichten.');
await press('#fmt [data-v="wav"]');
one('#go').click();
await dialogYes();
await show('dialog-cost');
(await dialogYes()).click();
await until('the WAV run', () => !busy && $('res').querySelectorAll('.item').length === 1 && / s/.test(one('#res .item span').textContent), 30000);
await press('#fmt [data-v="mp3"]');
one('#go').click();
(await dialogYes()).click();
await until('the MP3 run', () => !busy && $('res').querySelectorAll('.item').length === 2 && / s/.test(one('#res .item span').textContent), 30000);
document.activeElement.blur();
top();
await show('speech-results');
// The newest row's waveform drawn from varied peaks, two fifths played (the fakes'
// audio is one steady tone, whose bars are all alike).
drawWave(one('#res .item canvas'), Array.from({ length: 110 }, (_, i) => 0.1 + 0.85 * Math.abs(Math.sin(i / 6))), 0.4);
await show('speech-waveform');
// A button with the keyboard's focus (no pointer has pressed anything yet).
$('pickVoice').focus();
await show('speech-focus');
$('pickVoice').blur();
$('setDet').open = true;
$('setDet').scrollIntoView({ block: 'start' });
await show('speech-settings');
$('setDet').open = false;

// The fakes date their history by the clock of the run; both engines show one date.
histDate = () => '01.12.26, 09:30';
showView('history');
await until('the history', () => one('#hist .item'));
await show('history');

// Speech to speech with a recording dropped in.
showView('sts');
drop('sDrop', [silentWav('aufnahme.wav', 90)]);
await until('the recording\'s length', () => /min$|unbekannt/.test($('sInfo').textContent));
await show('sts');

// Design: three proposals, then the name dialog for one of them.
showView('design');
typeInto($('dDesc'), 'Tiefe, warme Männerstimme, ruhig und vertrauenswürdig');
typeInto($('dText'), 'Willkommen im Studio. Dieser Probetext ist lang genug, damit die Stimme einen ganzen Satz spricht und man sie gut hört.');
await show('design');
one('#dGo').click();
(await dialogYes()).click();
await until('the proposals', () => ended('dmsg', 'dGo'), 30000);
top();
await show('design-proposals');
one('#dRes .vrow .act button').click();
await until('the name dialog', () => one('.cmodal input'));
await show('dialog-name');
one('.cmodal .cno').click();

// Clone with two recordings and the consent ticked.
showView('clone');
typeInto($('cName'), 'Geklont zum Vergleich');
drop('cDrop', [silentWav('eins.wav', 2), silentWav('zwei.wav', 3)]);
await until('the recordings', () => $('cList').children.length === 2);
$('cOk').checked = true;
$('cNoise').checked = true;
await show('clone');

// Keys: the list, then the form for another key.
showView('keys');
await show('keys');
await press('#keys .plus');
await until('the key form', () => one('#keys .kform'));
typeInto(one('#keys .kl'), 'Firma');
typeInto(one('#keys .kk'), 'sk_0123456789');
document.activeElement.blur();
await show('keys-form');
return shots;

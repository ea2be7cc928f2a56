// The studio against the loopback fakes, played through real clicks: the start-up with a
// stored key, a voice chosen in the voices view, a one-chunk MP3 run and a three-chunk WAV
// run, the MP3 row played and sought in, its MP3 and WAV saved and the WAV run's WAV
// saved. Answers what the page showed and made.
async function sha256(blob) {
  const d = await crypto.subtle.digest('SHA-256', await blob.arrayBuffer());
  return [...new Uint8Array(d)].map((b) => b.toString(16).padStart(2, '0')).join('');
}
async function blobFacts(blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const v = new DataView(bytes.buffer);
  const riff = String.fromCharCode(...bytes.slice(0, 4)) === 'RIFF';
  return { type: blob.type, size: bytes.length, sha256: await sha256(blob), bits: riff ? v.getUint16(34, true) : null };
}
// Pixels of the waveform drawn in the played colour, and drawn at all.
function wavePixels(cv) {
  const px = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
  let played = 0, drawn = 0;
  for (let i = 0; i < px.length; i += 4) {
    if (px[i + 3]) drawn++;
    if (px[i] === 0xb4 && px[i + 1] === 0x8a && px[i + 2] === 0xf7 && px[i + 3] === 255) played++;
  }
  return { played, drawn };
}

// What the page hands to its rows and to the web view's downloads.
const made = [], saved = [];
const addResult0 = window.addResult, webSave0 = window.webSave;
window.addResult = (res, ...rest) => { made.push(res); return addResult0(res, ...rest); };
window.webSave = (blob, name) => { saved.push({ name, blob }); return webSave0(blob, name); };
const media = [], ends = new Set();
const play0 = HTMLMediaElement.prototype.play;
HTMLMediaElement.prototype.play = function () {
  if (!media.includes(this)) this.addEventListener('ended', () => ends.add(this));
  media.push(this);
  return play0.call(this);
};
const msgs = [];
new MutationObserver(() => msgs.push($('msg').textContent)).observe($('msg'), { childList: true, characterData: true, subtree: true });

await until('the balance, the models and the voices', () => !$('bal').hidden && $('model').options.length > 0 && MINE.length > 0);
const start = {
  balance: $('balS').textContent, balanceTitle: $('balT').textContent,
  models: [...$('model').options].map((o) => o.value), voices: MINE.map((v) => v.name), voice: VOICE && VOICE.name,
  fx: PRICE.fx,
};
// The key form's checks, OpenAI's with its Authorization header.
const keyChecks = {
  elevenlabs: await validateKey('elevenlabs', JSON.parse(localStorage.getItem('fw-api-keys'))[0].key),
  openai: await validateKey('openai', 'sk-bench0123456789abcdefOPENAI'),
  openaiRefused: await validateKey('openai', 'sk-not-a-key'),
};

await click('.side .nav[data-v="voices"]');
const anna = await until('the voice rows', () => document.querySelector('#vlist .vrow[data-id="vAnnaDe01"] .act .btn'));
const rows = document.querySelectorAll('#vlist .vrow').length;
await click(anna);
await until('the speech view', () => VIEW === 'tts');
const chosen = { rows, voice: VOICE.name, shown: $('curName').textContent, stored: LS.json('snl-voice').voice_id };

async function run(fmt, text) {
  $('txt').value = text;
  $('txt').dispatchEvent(new Event('input', { bubbles: true }));
  await click(`#fmt [data-v="${fmt}"]`);
  await click('#go');
  const yes = await until('the cost dialog', () => document.querySelector('.cmodal .cyes'));
  const what = document.querySelector('.cmodal .cwhat').textContent;
  await sleep(100);  // the dialog takes its focus 30 ms after it opens
  const before = made.length;
  await click(yes);
  await until('the run to end', () => made.length > before && !busy && $('msg').textContent === '✓ Fertig', 30000);
  const row = $('res').querySelector('.item');
  await until('the waveform', () => row.querySelector('span').textContent.includes(' s'));
  return { what, msg: $('msg').textContent, row };
}

function rowFacts(row) {
  return {
    title: row.querySelector('b').textContent, facts: row.querySelector('span').textContent,
    buttons: [...row.querySelectorAll('.dl .btn')].map((b) => b.textContent), wave: wavePixels(row.querySelector('canvas')),
  };
}

// Presses every save button of the row, then waits until the web view has written
// `expected` downloads in all.
async function saveAll(row, expected) {
  for (const b of row.querySelectorAll('.dl .btn')) {
    const before = saved.length;
    await click(b);
    await until('the page to save', () => saved.length > before);
  }
  const end = performance.now() + 20000;
  let state = await ask({ downloads: true });
  while (state.finished < expected && performance.now() < end) {
    await sleep(100);
    state = await ask({ downloads: true });
  }
  return state;
}

// One chunk as MP3; the row is played to its end through its button.
const mp3 = await run('mp3', 'Hallo aus dem echten Fenster. Dieser Satz macht die Aufnahme so lang, dass man ihr beim Spielen zusehen kann, auch auf einer langsamen Maschine.');
const mp3Row = rowFacts(mp3.row);
const btn = mp3.row.querySelector('.play'), cv = mp3.row.querySelector('canvas');
// Watched through events and the page's own drawing calls rather than polled: a busy
// machine draws few frames, and a poll may miss every sign of a short clip playing.
const seen = { on: false, time: 0, progress: 0 };
new MutationObserver(() => { seen.on = seen.on || btn.classList.contains('on'); }).observe(btn, { attributes: true });
const drawWave0 = window.drawWave;
window.drawWave = (c, pk, prog) => {
  if (c === cv) seen.progress = Math.max(seen.progress, prog);
  return drawWave0(c, pk, prog);
};
await click(btn);
await until('playback', () => media.length);
media[0].addEventListener('timeupdate', () => { seen.time = Math.max(seen.time, media[0].currentTime); });
const ended = await until('the end of playback', () => ends.has(media[0]) && !btn.classList.contains('on'), 15000)
  .then(() => true, () => false);
const played = {
  pressed: seen.on, moved: seen.time > 0, progressDrawn: seen.progress > 0, ended, elements: media.length,
  src: media[0].src.slice(0, 5), backAtStart: media[0].currentTime === 0, label: btn.getAttribute('aria-label'),
  wave: wavePixels(cv).played,
};
// A click on the waveform at three quarters seeks there; the row stays paused.
await click(cv, 0.75);
const seek = await until('the seek', () => wavePixels(cv).played > 0 && {
  paused: media[0].paused, at: Math.round((media[0].currentTime / media[0].duration) * 20) / 20, elements: media.length,
}, 5000);
const mp3Downloads = await saveAll(mp3.row, 2);

// Three chunks as WAV: the parts are decoded and joined by the engine.
const sentence = (n) => `Das ist der Satz Nummer ${n} hier, mit Absicht so lang geschrieben, dass kein zweiter Satz mehr in dasselbe Stück passt.`;
const wav = await run('wav', [1, 2, 3].map(sentence).join(' '));
const wavRow = rowFacts(wav.row);
const wavDownloads = await saveAll(wav.row, 3);
// The run's WAV came from the WAV workers, started from a blob: address of this origin;
// the page writing alone gives the same bytes.
const workers = { made: WAV_WORKERS ? WAV_WORKERS.length : 0, cores: navigator.hardwareConcurrency };
dropWavWorkers();
workers.sameAsPageAlone = (await sha256(await wavFromBuffer(made[1].ab))) === (await sha256(made[1].blob));

return {
  start, keyChecks, chosen,
  mp3: { what: mp3.what, msg: mp3.msg, row: mp3Row, played, seek, downloads: mp3Downloads },
  wav: { what: wav.what, msg: wav.msg, row: wavRow, chunks: msgs.filter((m) => m.includes('Stück')), downloads: wavDownloads,
    sampleRate: made[1] && made[1].ab && made[1].ab.sampleRate, contextRate: ac().sampleRate, workers },
  made: await Promise.all(made.map((r) => blobFacts(r.blob))),
  saved: await Promise.all(saved.map(async (s) => ({ name: s.name, ...(await blobFacts(s.blob)) }))),
};

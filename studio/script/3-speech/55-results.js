// Result rows of the speech and speech-to-speech views, and saving under the page's
// file names.

let counter = 0;

function slug(s) {
  const t = String(s ?? '').normalize('NFKD').replace(/[\u0300-\u036f]/g, '').replace(/ß/g, 'ss')
    .replace(/[^A-Za-z0-9_]+/g, '_').replace(/^_/, '').replace(/_$/, '').slice(0, 32);
  return t || 'Voiceover';
}

function webSave(blob, name) {
  const u = URL.createObjectURL(blob), a = document.createElement('a');
  a.href = u;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(u), 60000);
}

// "Sonnelo_", the voice and the first five words; result rows add their number.
function fileStem(voice, text) {
  const words = String(text).split(/\s+/).filter(Boolean).slice(0, 5).join(' ');
  return 'Sonnelo_' + slug(voice) + '_' + slug(words);
}

function resultBase(voice, text, n) {
  return fileStem(voice, text) + '_' + String(n).padStart(2, '0');
}

function resultTitle(text) {
  const t = String(text);
  return t.length > 90 ? t.slice(0, 90) + ' …' : t;
}

// Tenths from frames and rate, so that an exact half such as 12.25 s rounds up.
function resultSecs(ab) {
  const tenths = Math.round((ab.length * 10) / ab.sampleRate);
  return ab.length ? deFixed(tenths / 10, 1) + ' s' : '';
}

async function addResult(res, text, voice, model, opts = {}) {
  const n = ++counter;
  const ext = isWav(res.blob) ? 'wav' : 'mp3';
  const base = resultBase(voice, text, n);

  const row = mk('div', 'item'), btn = mkBtn('play'), mid = mk('div', 'mid');
  const cv = mk('canvas'), facts = mk('span'), dl = mk('div', 'dl');
  btn.setAttribute('aria-label', 'Abspielen');
  cv.setAttribute('aria-hidden', 'true');
  mid.append(mk('b', '', resultTitle(text)), cv, facts);
  row.append(btn, mid, dl);
  row.draggable = true;
  const url = URL.createObjectURL(res.blob);
  // Under way while the row decodes, so that a long row can be dragged out soon.
  let file = '';
  rowFile('row' + n, base + '.' + ext, res.blob).then((u) => { file = u; });

  const host = opts.host || $('res'), empty = host.querySelector('.empty');
  if (empty) empty.hidden = true;
  host.prepend(row);

  // The buffer is only needed for the peaks and the duration; a WAV made later for
  // an MP3 row decodes the blob again rather than keeping samples for the page's life.
  let ab = res.ab || null;
  if (!ab) ab = await decode(res.blob).catch(() => null);
  const pk = ab ? peaks(ab, 110) : null;
  facts.textContent = [voice, model, ab ? resultSecs(ab) : '', res.note].filter(Boolean).join(' · ');

  let shown = null;
  const draw = () => {
    if (!pk) return;
    const d = shown && shown.duration;
    drawWave(cv, pk, d > 0 && isFinite(d) ? shown.currentTime / d : 0);
  };
  draw();
  if (window.ResizeObserver) new ResizeObserver(draw).observe(cv);

  const show = (a) => { shown = a; draw(); };
  const pl = player(btn, async () => url, show);
  cv.addEventListener('click', (e) => seekRow(e, cv, pl, show));

  resultButtons(row, dl, res.blob, ext, base);
  row.addEventListener('dragstart', (e) => {
    const type = ext === 'wav' ? 'audio/wav' : 'audio/mpeg';
    try { e.dataTransfer.setData('DownloadURL', type + ':' + base + '.' + ext + ':' + url); } catch { /* drag goes on without a file */ }
    if (file) try { e.dataTransfer.setData('text/uri-list', file); } catch { /* nor this one */ }
  });
  return row;
}

// In the desktop window the drag also names a real file holding the row's bytes: other
// programs there take a list of files, and the engine keeps DownloadURL to itself. The
// address comes once the file is complete, so no drop ever gets a part of it; '' where
// there is no such file.
function rowFile(slot, name, blob) {
  const bridge = window.__fwBridge;
  if (!bridge || !bridge.dragOutFile) return Promise.resolve('');
  return bridge.dragOutFile(slot, name, blob).catch(() => '');
}

async function seekRow(e, cv, pl, show) {
  const box = cv.getBoundingClientRect();
  const f = (e.clientX - box.left) / box.width;
  if (!pl.audio()) await pl.start();
  const a = pl.audio();
  if (!a) return;
  if (!(a.duration > 0)) await untilDuration(a);
  if (!a.error && a.duration > 0 && isFinite(a.duration)) {
    a.currentTime = f * a.duration;
    show(a);
  }
}

// Settles once the element has its metadata or has failed; at once when either has
// already happened, since neither event comes again.
function untilDuration(a) {
  if (a.error || a.readyState >= 1) return Promise.resolve();
  return new Promise((ok) => {
    const done = () => { a.removeEventListener('loadedmetadata', done); a.removeEventListener('error', done); ok(); };
    a.addEventListener('loadedmetadata', done);
    a.addEventListener('error', done);
  });
}

// The WAV of an MP3 row is made at the first press and reused; a failure leaves nothing
// behind, so the next press tries again, and shows in the view's status line.
function resultButtons(row, dl, blob, ext, base) {
  const button = (label, onPress) => {
    const b = mkBtn('btn', label);
    b.addEventListener('click', onPress);
    dl.append(b);
  };
  let wav = ext === 'wav' ? Promise.resolve(blob) : null;
  if (ext === 'mp3') button('MP3', () => webSave(blob, base + '.mp3'));
  button('WAV', async () => {
    if (!wav) wav = decode(blob).then(wavFromBuffer);
    try {
      webSave(await wav, base + '.wav');
    } catch (err) {
      wav = null;
      const view = row.closest('section.main'), line = view && view.querySelector('.msg');
      if (line) say(line, 'WAV konnte nicht erstellt werden: ' + fmtErr(err), 'err');
    }
  });
}

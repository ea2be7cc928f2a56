// Helpers for the result-row tests: real audio from the fake service, rows made by
// the page's own addResult, and what a row shows.
import { startBench } from './bench/index.mjs';

export { startBench };

// Opens the studio on a tier that may ask for every format.
export async function openStudio(bench, opts = {}) {
  const s = await bench.open({ key: true, ...opts });
  s.el.state.tier = 'pro';
  await installRowInfo(s);
  return s;
}

// Fetches speech in `format` from the fake service and keeps it in the page as
// window.__t[name] (a blob of the type the service sent).
export async function fetchAudio(s, name, format, text = 'Hallo Welt') {
  const voice = s.el.state.voices[0].voice_id;
  const model = s.el.state.models.find((m) => m.can_do_text_to_speech).model_id;
  await s.page.evaluate(async ([name, voice, format, json]) => {
    const r = await el(OPS.tts(voice, format), { method: 'POST', json });
    (window.__t ??= {})[name] = await r.blob();
  }, [name, voice, format, { text, model_id: model }]);
}

// Puts a blob made in the page under window.__t[name]; `make` runs in the page.
export function keep(s, name, make, arg) {
  return s.page.evaluate(async ([name, src, arg]) => {
    (window.__t ??= {})[name] = await (0, eval)(src)(arg);
  }, [name, String(make), arg]);
}

// addResult with the kept blob `name`; answers what the new row shows.
export function addRow(s, name, { text = 'Hallo Welt', voice = 'Erzähler', model = 'Multilingual v2', note, host, ab } = {}) {
  return s.page.evaluate(async ([name, text, voice, model, note, host, ab]) => {
    const res = { blob: window.__t[name] };
    if (note) res.note = note;
    if (ab) res.ab = await decode(res.blob);
    const row = await addResult(res, text, voice, model, host ? { host: $(host) } : undefined);
    return rowInfo(row);
  }, [name, text, voice, model, note, host, ab]);
}

// Installs window.rowInfo and window.rowByTitle (the first row of #res whose text
// holds a title) in the page, and keeps every audio element the page makes in
// window.__audios (call once per page).
export function installRowInfo(s) {
  return s.page.evaluate(() => {
    const Made = window.Audio;
    window.__audios = [];
    window.Audio = function (src) { const a = new Made(src); window.__audios.push(a); return a; };
    window.rowByTitle = (title) => [...document.querySelectorAll('#res > .item')].find((e) => e.textContent.includes(title));
    window.rowInfo = (row) => {
      const cv = row.querySelector('canvas');
      let ink = 0, played = 0;
      if (cv.width && cv.height) {
        const px = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
        for (let i = 0; i < px.length; i += 4) {
          if (px[i + 3] > 0) ink++;
          if (px[i + 3] > 200 && px[i] > 150 && px[i] < 210 && px[i + 1] < 160 && px[i + 2] > 220) played++;
        }
      }
      const btn = row.querySelector('button.play');
      return {
        cls: row.className,
        draggable: row.draggable,
        shape: [...row.children].map((e) => e.tagName.toLowerCase() + '.' + e.className),
        mid: [...row.querySelector('.mid').children].map((e) => e.tagName.toLowerCase()),
        title: row.querySelector('.mid b').textContent,
        facts: row.querySelector('.mid span').textContent,
        buttons: [...row.querySelectorAll('.dl button')].map((b) => `${b.className}:${b.type}:${b.textContent}`),
        play: { cls: btn.className, label: btn.getAttribute('aria-label'), type: btn.type },
        canvasHidden: cv.getAttribute('aria-hidden'),
        canvasWidth: cv.width,
        ink,
        played,
        index: [...row.parentNode.children].indexOf(row),
      };
    };
  });
}

// The DownloadURL a row of #res puts on a dragstart, split into type, name and address.
export function dragData(page, title) {
  return page.evaluate((title) => {
    const dt = new DataTransfer();
    rowByTitle(title).dispatchEvent(new DragEvent('dragstart', { dataTransfer: dt, bubbles: true }));
    const [type, name, ...url] = dt.getData('DownloadURL').split(':');
    return { type, name, url: url.join(':') };
  }, title);
}

// The row at `i` of the list `host` (0: the newest).
export function rowAt(s, host, i) {
  return s.page.evaluate(([host, i]) => rowInfo(document.querySelectorAll(`#${host} > .item`)[i]), [host, i]);
}

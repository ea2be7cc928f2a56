// Helpers for the browser tests of the speech-to-speech, design and cloning views: the
// studio opened on one of them, recordings made inside the page, drops played as
// drag-and-drop events, and the cost dialog answered.
import { wav16 } from '../../fakes/audio.mjs';
import { openSpeech } from './speech-helpers.mjs';

export { ANNA, results, startBench, subCalls } from './speech-helpers.mjs';
export { FakeExchange, FakeElevenLabs, msgOf, until } from './bench/index.mjs';

// A silent 8 kHz WAV of `secs` seconds, built in Node for the file chooser.
export function wavFile(name, secs, mimeType = 'audio/wav') {
  return { name, mimeType, buffer: wav16(Buffer.alloc(Math.round(secs * 8000) * 2), 8000) };
}

// opts as for openSpeech; `view` is shown once the studio is ready.
export async function openTool(bench, view, opts = {}) {
  const s = await openSpeech(bench, opts);
  await s.page.evaluate((v) => {
    showView(v);
    // A silent WAV of `secs` seconds made by the page's own writer, as a File.
    window.__wav = (name, secs, type = 'audio/wav') =>
      new File([wavFromPCM(new ArrayBuffer(Math.round(secs * 8000) * 2), 8000, 1)], name, { type });
    // Plays a drag of `files` over the zone and drops them; answers whether each
    // event's default was suppressed and whether the zone was marked in between.
    window.__drop = (zone, files) => {
      const dt = new DataTransfer();
      for (const f of files) dt.items.add(f);
      const fire = (type) => {
        const e = new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true });
        $(zone).dispatchEvent(e);
        return e.defaultPrevented;
      };
      const enter = fire('dragenter'), over = fire('dragover'), marked = $(zone).classList.contains('over');
      const drop = fire('drop');
      return { enter, over, marked, drop, after: $(zone).classList.contains('over') };
    };
  }, view);
  return s;
}

// Waits for the cost dialog, reads it and answers it (yes: confirm, else cancel).
export async function answerCost(page, yes = true) {
  await page.waitForSelector('.cmodal .cyes');
  const seen = await page.evaluate(() => ({
    what: document.querySelector('.cmodal .cwhat').textContent,
    amount: document.querySelector('.cmodal .camt').textContent,
    note: document.querySelector('.cmodal .hint').textContent,
    extra: document.querySelector('.cmodal .cextra')?.textContent ?? null,
  }));
  await page.click(yes ? '.cmodal .cyes' : '.cmodal .cno');
  return seen;
}

// Waits until the button is enabled again and its status line is no longer busy.
export function untilDone(page, button, line) {
  return page.waitForFunction(([b, l]) => !$(b).disabled && !$(l).querySelector('.fw-busy') && $(l).textContent,
    [button, line], { timeout: 30000 });
}

// A multipart request's parts as [name, text or { filename, type, size }].
export function partsOf(rec) {
  return rec.parts.map(([name, v]) => [name, typeof v === 'string' ? v : { filename: v.filename, type: v.type, size: v.size }]);
}

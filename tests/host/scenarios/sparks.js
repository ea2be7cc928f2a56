// The action-button sparks as the engine draws them: the lit pixels of the speech
// view's spark canvas while shown, hidden in another view, and shown again; and for a
// second while shown, whether each frame's clear left the whole canvas empty (the
// engine's glow must stay inside the area the page clears).
const wait = (ms) => new Promise((ok) => setTimeout(ok, ms));
const lit = (id) => {
  const cv = $(id).previousElementSibling;
  if (!cv.width) return { width: 0, lit: 0 };
  const data = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
  let n = 0;
  for (let i = 3; i < data.length; i += 4) if (data[i]) n++;
  return { width: cv.width, lit: n };
};
// Polls for at most 3 s until `ok` holds for the speech button's canvas.
const settle = async (ok) => {
  for (let i = 0; i < 150 && !ok(lit('go')); i++) await wait(20);
  return lit('go');
};
await wait(1000);
const shown = await settle((c) => c.lit > 0);
const clean = { frames: 0, dirty: 0 };
const ctx = $('go').previousElementSibling.getContext('2d');
ctx.clearRect = function (...a) {
  CanvasRenderingContext2D.prototype.clearRect.apply(this, a);
  const { data } = this.getImageData(0, 0, this.canvas.width, this.canvas.height);
  clean.frames++;
  for (let p = 3; p < data.length; p += 4) if (data[p]) { clean.dirty++; break; }
};
await wait(1000);
delete ctx.clearRect;
showView('sts');
const hidden = await settle((c) => c.width === 0);
showView('tts');
await wait(500);
return { reduce: matchMedia('(prefers-reduced-motion: reduce)').matches, shown, clean, hidden, again: lit('go') };

// The action-button sparks as the engine draws them: the lit pixels of the speech
// view's spark canvas while shown, hidden in another view, and shown again.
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
showView('sts');
const hidden = await settle((c) => c.width === 0);
showView('tts');
await wait(500);
return { reduce: matchMedia('(prefers-reduced-motion: reduce)').matches, shown, hidden, again: lit('go') };

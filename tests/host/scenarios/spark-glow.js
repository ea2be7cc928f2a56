// The sparks' glow, copied from glows blurred once, against the engine's own shadow blur
// that it stands in for: the same seeded sparks of every size, drawn both ways on
// canvases of a button's spark size at pixel ratios 1 and 2. Per ratio: how many pixels
// are lit, and the largest difference of any premultiplied channel between the two.
const seeded = (seed) => () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
const W = 322, H = 126;
const sparksOf = (rand) => Array.from({ length: 40 }, () => ({
  x: 10 + rand() * (W - 20), y: 10 + rand() * (H - 20), vx: 0, vy: 0, l: 0.05 + rand() * 0.95, d: 0, r: 0.6 + rand() * 2.2,
}));
const canvasAt = (ratio) => {
  const cv = document.createElement('canvas');
  cv.width = W * ratio;
  cv.height = H * ratio;
  const ctx = cv.getContext('2d');
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  return ctx;
};
// Premultiplied, as the canvas holds them: getImageData's straight colours magnify
// any difference in a faint pixel.
const pixelsOf = (ctx) => {
  const d = ctx.getImageData(0, 0, ctx.canvas.width, ctx.canvas.height).data;
  return Array.from(d, (v, i) => (i % 4 === 3 ? v : (v * d[i - (i % 4) + 3]) / 255));
};
const random = Math.random;
const result = {};
try {
  Math.random = () => 0.3;  // the twinkle picks the same colour both ways
  for (const ratio of [1, 2]) {
    const copied = canvasAt(ratio);
    drawSparks(copied, sparksOf(seeded(5)), new Map(), ratio);
    const blurred = canvasAt(ratio);
    blurred.shadowBlur = 6;
    blurred.shadowColor = '#B48AF7';
    for (const p of sparksOf(seeded(5)).reverse()) {
      blurred.globalAlpha = p.l * 0.9;
      blurred.fillStyle = '#D4B5FE';
      blurred.beginPath();
      blurred.arc(p.x, p.y, p.r, 0, 2 * Math.PI);
      blurred.fill();
    }
    const a = pixelsOf(copied), b = pixelsOf(blurred);
    let lit = 0, diff = 0;
    for (let i = 0; i < a.length; i++) {
      if (i % 4 === 3 && b[i]) lit++;
      diff = Math.max(diff, Math.abs(a[i] - b[i]));
    }
    result[ratio] = { lit, diff: Math.round(diff * 10) / 10 };
  }
} finally {
  Math.random = random;
}
return result;

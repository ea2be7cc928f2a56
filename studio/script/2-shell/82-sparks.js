// Sparks behind the violet action buttons: a few rise from each button at rest, and a
// click bursts into many. A button whose view is hidden keeps its sparks where they are
// and costs nothing until it is shown again.

const SPARK = {
  ambientMax: 26,          // bursts may exceed it; no ambient spark is added until below
  burst: 40,
  odds: 0.3, oddsDisabled: 0.12,
  gravity: 0.03,           // for the larger sparks only
  colours: ['#D4B5FE', '#B48AF7'],
  glow: '#B48AF7',
  padX: 30, padY: 40,      // the canvas reaches this far past the button
};

const randIn = (lo, hi) => lo + Math.random() * (hi - lo);

// Rises from just above the button's bottom edge, somewhere along its width.
function ambientSpark(W, H) {
  return {
    x: randIn(SPARK.padX, W - SPARK.padX), y: H - SPARK.padY - 4,
    vx: randIn(-0.125, 0.125), vy: -randIn(0.25, 0.8),
    l: 1, d: randIn(0.006, 0.016), r: randIn(0.6, 1.8),
  };
}

// Flies out of the canvas centre in any direction, pushed 1 px per frame upwards.
function burstSpark(W, H) {
  const a = randIn(0, 2 * Math.PI), s = randIn(1.5, 5);
  return {
    x: W / 2, y: H / 2, vx: Math.cos(a) * s, vy: Math.sin(a) * s - 1,
    l: 1, d: randIn(0.018, 0.038), r: randIn(1, 2.8),
  };
}

// The glow is the shadow the engine blurs around a spark. Blurring it anew for every
// spark in every frame is most of what the drawing costs in a window that paints in
// software, so each size's glow is blurred once and then only copied, under its spark and
// with its opacity, as the engine lays a shadow. Sizes go in steps of GLOW_STEP px, the
// copy's opacity scaled by the true area so that the step does not show.
const GLOW_STEP = 0.05;
const GLOW_HALF = 11;  // canvas pixels past the spark's edge; the blur of 6 is spent by 9
function glowOf(glows, r, ratio) {
  const key = Math.max(1, Math.round(r / GLOW_STEP));
  let g = glows.get(key);
  if (!g) {
    const rc = key * GLOW_STEP * ratio;
    const half = Math.ceil(rc + GLOW_HALF);
    const oc = new OffscreenCanvas(2 * half, 2 * half);
    const c = oc.getContext('2d');
    c.shadowBlur = 6;
    c.shadowColor = SPARK.glow;
    c.shadowOffsetX = 4 * half;  // the spark itself lands outside, only its shadow inside
    c.beginPath();
    c.arc(half - 4 * half, half, rc, 0, 2 * Math.PI);
    c.fill();
    g = { img: oc.transferToImageBitmap(), half: half / ratio, area: (key * GLOW_STEP) ** 2 };
    glows.set(key, g);
  }
  return g;
}

// One frame for a button's sparks: moves, ages and draws them newest first. `glows`
// holds the blurred glows for the canvas's pixel ratio.
function drawSparks(ctx, parts, glows, ratio) {
  for (let i = parts.length - 1; i >= 0; i--) {
    const p = parts[i];
    p.x += p.vx;
    p.y += p.vy;
    if (p.r > 1.5) p.vy += SPARK.gravity;
    p.l -= p.d;
    if (p.l <= 0) {
      parts.splice(i, 1);
      continue;
    }
    const g = glowOf(glows, p.r, ratio);
    ctx.globalAlpha = Math.min(1, (p.l * 0.9 * p.r * p.r) / g.area);
    ctx.drawImage(g.img, p.x - g.half, p.y - g.half, 2 * g.half, 2 * g.half);
    ctx.globalAlpha = p.l * 0.9;
    ctx.fillStyle = SPARK.colours[Math.random() < 0.5 ? 0 : 1];
    ctx.beginPath();
    ctx.arc(p.x, p.y, p.r, 0, 2 * Math.PI);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

// The part of the canvas that holds `parts` as drawn, glow included: [x, y, width, height]
// in CSS pixels. The glow's blur is in canvas pixels whatever the scale, hence `ratio`.
// Clearing just that next frame leaves the canvas as empty as clearing all of it, and
// the engine repaints only that part of the page.
const GLOW_REACH = 14;  // canvas pixels; a blur of 6 fades out within 9
function sparkArea(parts, ratio) {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const p of parts) {
    const e = p.r + GLOW_REACH / ratio;
    x0 = Math.min(x0, p.x - e);
    y0 = Math.min(y0, p.y - e);
    x1 = Math.max(x1, p.x + e);
    y1 = Math.max(y1, p.y + e);
  }
  return parts.length ? [x0, y0, x1 - x0, y1 - y0] : [0, 0, 0, 0];
}

function kestrinMagic(btn) {
  const cv = document.createElement('canvas');
  cv.setAttribute('aria-hidden', 'true');
  btn.parentElement.prepend(cv);
  if (matchMedia('(prefers-reduced-motion: reduce)').matches) return;
  const ratio = Math.min(window.devicePixelRatio || 1, 2);
  const ctx = cv.getContext('2d');
  const parts = [], glows = new Map();
  let W = 0, H = 0, running = false, drawn = [0, 0, 0, 0];

  const size = () => {
    W = cv.clientWidth;
    H = cv.clientHeight;
    cv.width = W * ratio;
    cv.height = H * ratio;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    drawn = [0, 0, 0, 0];  // resizing has emptied it
  };
  btn.addEventListener('click', () => {
    for (let i = 0; i < SPARK.burst; i++) parts.push(burstSpark(W, H));
  });
  const observer = window.ResizeObserver ? new ResizeObserver(() => { size(); run(); }) : null;
  // A hidden button stops its loop when the resize observer will restart it on showing.
  const frame = () => {
    if (!W || !btn.getClientRects().length) {
      running = !observer;
      if (running) requestAnimationFrame(frame);
      return;
    }
    ctx.clearRect(...drawn);
    if (parts.length < SPARK.ambientMax && Math.random() < (btn.disabled ? SPARK.oddsDisabled : SPARK.odds)) {
      parts.push(ambientSpark(W, H));
    }
    drawSparks(ctx, parts, glows, ratio);
    drawn = sparkArea(parts, ratio);
    requestAnimationFrame(frame);
  };
  const run = () => {
    if (running) return;
    running = true;
    requestAnimationFrame(frame);
  };
  size();
  addEventListener('resize', size);
  observer?.observe(btn.parentElement);
  run();
}

for (const btn of document.querySelectorAll('.mbtn')) kestrinMagic(btn);

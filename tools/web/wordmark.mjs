// The word logo, drawn from a small stroke font of our own: each letter is a few
// polylines in em units (cap height 1, baseline at y = 1, y grows downwards),
// rendered with round caps and analytic anti-aliasing.
import { encodePng } from './png.mjs';

const XH = 0.37; // top of the lower-case letters
const STROKE = 0.12; // stroke width
const TRACK = 0.16; // space between letters

function arc(cx, cy, rx, ry, from, to, steps = 40) {
  const pts = [];
  for (let i = 0; i <= steps; i++) {
    const t = ((from + ((to - from) * i) / steps) * Math.PI) / 180;
    pts.push([cx + rx * Math.cos(t), cy + ry * Math.sin(t)]);
  }
  return pts;
}

const BOWL = { cx: 0.27, cy: (XH + 1) / 2, rx: 0.25, ry: (1 - XH) / 2 };

// Letter: advance width and strokes.
const GLYPHS = {
  S: { w: 0.6, strokes: [[...arc(0.3, 0.26, 0.25, 0.24, -25, -270), ...arc(0.3, 0.75, 0.26, 0.25, -90, 155)]] },
  o: { w: 0.54, strokes: [arc(BOWL.cx, BOWL.cy, BOWL.rx, BOWL.ry, 0, 360, 60)] },
  n: { w: 0.52, strokes: [[[0.02, XH], [0.02, 1]], [[0.02, 0.62], ...arc(0.25, 0.6, 0.23, 0.23, 180, 360), [0.48, 1]]] },
  e: { w: 0.54, strokes: [[[0.03, BOWL.cy], [0.52, BOWL.cy], ...arc(BOWL.cx, BOWL.cy, BOWL.rx, BOWL.ry, 0, -315, 56)]] },
  l: { w: 0.06, strokes: [[[0.03, 0], [0.03, 1]]] },
};

function segments(text) {
  const segs = [];
  let x = 0;
  for (const ch of text) {
    const g = GLYPHS[ch];
    if (!g) throw new Error(`no glyph for ${ch}`);
    for (const s of g.strokes) {
      for (let i = 1; i < s.length; i++) segs.push([s[i - 1][0] + x, s[i - 1][1], s[i][0] + x, s[i][1]]);
    }
    x += g.w + TRACK;
  }
  return { segs, width: x - TRACK };
}

function distance(px, py, [ax, ay, bx, by]) {
  const dx = bx - ax;
  const dy = by - ay;
  const len = dx * dx + dy * dy;
  const t = len ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len)) : 0;
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}

// White strokes on a transparent canvas of width x height pixels, the word
// centred with its cap height filling the height less the stroke and a margin.
export function drawWord(text, width, height) {
  const { segs, width: em } = segments(text);
  const scale = Math.min((height - 4) / (1 + STROKE), (width - 4) / (em + STROKE));
  const ox = (width - em * scale) / 2;
  const oy = (height - scale) / 2;
  const half = (STROKE * scale) / 2;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const px = (x + 0.5 - ox) / scale;
      const py = (y + 0.5 - oy) / scale;
      let d = Infinity;
      for (const s of segs) d = Math.min(d, distance(px, py, s));
      const cover = Math.max(0, Math.min(1, half - d * scale + 0.5));
      const o = (y * width + x) * 4;
      rgba.set([255, 255, 255, Math.round(cover * 255)], o);
    }
  }
  return encodePng(width, height, rgba);
}

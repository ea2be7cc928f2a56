// The word logo, drawn from a small stroke font of our own: each letter is a few
// polylines in em units (cap height 1, baseline at y = 1, y grows downwards).
import { arc, drawStrokes, segmentsOf } from './strokes.mjs';

const XH = 0.37; // top of the lower-case letters
const STROKE = 0.12; // stroke width
const TRACK = 0.16; // space between letters

const BOWL = { cx: 0.27, cy: (XH + 1) / 2, rx: 0.25, ry: (1 - XH) / 2 };

// Letter: advance width and strokes.
const GLYPHS = {
  F: { w: 0.46, strokes: [[[0.44, 0], [0.03, 0], [0.03, 1]], [[0.03, 0.47], [0.38, 0.47]]] },
  d: { w: 0.54, strokes: [arc(BOWL.cx, BOWL.cy, BOWL.rx, BOWL.ry, 0, 360, 60), [[0.52, 0], [0.52, 1]]] },
  e: { w: 0.54, strokes: [[[0.03, BOWL.cy], [0.52, BOWL.cy], ...arc(BOWL.cx, BOWL.cy, BOWL.rx, BOWL.ry, 0, -315, 56)]] },
  i: { w: 0.06, strokes: [[[0.03, XH], [0.03, 1]], [[0.03, 0.1]]] },
  n: { w: 0.52, strokes: [[[0.02, XH], [0.02, 1]], [[0.02, 0.62], ...arc(0.25, 0.6, 0.23, 0.23, 180, 360), [0.48, 1]]] },
  o: { w: 0.54, strokes: [arc(BOWL.cx, BOWL.cy, BOWL.rx, BOWL.ry, 0, 360, 60)] },
  r: { w: 0.34, strokes: [[[0.02, XH], [0.02, 1]], [[0.02, 0.64], ...arc(0.24, 0.62, 0.22, 0.25, 180, 290)]] },
  w: { w: 0.7, strokes: [[[0.01, XH], [0.18, 1], [0.35, 0.5], [0.52, 1], [0.69, XH]]] },
};

function layout(text) {
  const segs = [];
  let x = 0;
  for (const ch of text) {
    const g = GLYPHS[ch];
    if (!g) throw new Error(`no glyph for ${ch}`);
    segs.push(...segmentsOf(g.strokes, x));
    x += g.w + TRACK;
  }
  return { segs, width: x - TRACK };
}

// White strokes on a transparent canvas of width x height pixels, the word
// centred with its cap height filling the height less the stroke and a margin.
export function drawWord(text, width, height) {
  const { segs, width: em } = layout(text);
  return drawStrokes(segs, { w: em, h: 1, stroke: STROKE }, width, height);
}

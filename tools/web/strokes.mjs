// White line art on a transparent canvas: polylines in drawing units (y grows
// downwards), rendered with round caps and analytic anti-aliasing.
import { encodePng } from './png.mjs';

// Points along an ellipse from angle `from` to `to` (degrees; 90 points down).
export function arc(cx, cy, rx, ry, from, to, steps = 40) {
  const pts = [];
  for (let i = 0; i <= steps; i++) {
    const t = ((from + ((to - from) * i) / steps) * Math.PI) / 180;
    pts.push([cx + rx * Math.cos(t), cy + ry * Math.sin(t)]);
  }
  return pts;
}

// Polylines shifted by `dx`, as segments [ax, ay, bx, by]. A one-point polyline is a dot.
export function segmentsOf(polylines, dx = 0) {
  const segs = [];
  for (const s of polylines) {
    if (s.length === 1) segs.push([s[0][0] + dx, s[0][1], s[0][0] + dx, s[0][1]]);
    for (let i = 1; i < s.length; i++) segs.push([s[i - 1][0] + dx, s[i - 1][1], s[i][0] + dx, s[i][1]]);
  }
  return segs;
}

function distance(px, py, [ax, ay, bx, by]) {
  const dx = bx - ax;
  const dy = by - ay;
  const len = dx * dx + dy * dy;
  const t = len ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len)) : 0;
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}

// The art spans x from 0 to `w` and y from 0 to `h` (stroke centres); it is scaled to
// fit the canvas less a 2 px margin, strokes included, and centred.
export function drawStrokes(segs, { w, h, stroke }, width, height) {
  const scale = Math.min((height - 4) / (h + stroke), (width - 4) / (w + stroke));
  const ox = (width - w * scale) / 2;
  const oy = (height - h * scale) / 2;
  const half = (stroke * scale) / 2;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const px = (x + 0.5 - ox) / scale;
      const py = (y + 0.5 - oy) / scale;
      let d = Infinity;
      for (const s of segs) d = Math.min(d, distance(px, py, s));
      const cover = Math.max(0, Math.min(1, half - d * scale + 0.5));
      rgba.set([255, 255, 255, Math.round(cover * 255)], (y * width + x) * 4);
    }
  }
  return encodePng(width, height, rgba);
}

// The maker's mark: an F whose top arm runs out as a gust that curls down, with a
// loose gust beneath it that curls up. Units: the mark is 1 high, y grows downwards.
import { drawStrokes, segmentsOf } from './strokes.mjs';

const STROKE = 0.15;

// A curl that leaves a straight line's end at (x, y), turning downwards (or upwards
// when `up`) through `turn` degrees while its radius shrinks from r to a third.
function curl(x, y, r, turn, up = false) {
  const sign = up ? -1 : 1;
  const pts = [];
  const steps = 48;
  for (let i = 1; i <= steps; i++) {
    const f = i / steps;
    const rad = r * (1 - (2 / 3) * f);
    const t = ((-90 + f * turn) * Math.PI) / 180;
    // Centred below (or above) the end point, so the curve leaves the line smoothly.
    pts.push([x + rad * Math.cos(t), y + sign * (r + rad * Math.sin(t))]);
  }
  return pts;
}

const POLYLINES = [
  [[0, 1], [0, 0], [2.9, 0], ...curl(2.9, 0, 0.3, 270)],
  [[0, 0.5], [1.9, 0.5]],
  [[0.55, 1], [3.6, 1], ...curl(3.6, 1, 0.3, 270, true)],
];

// The mark's extent follows from its lines; the curls reach r right of their start.
const EXTENT = { w: 3.9, h: 1, stroke: STROKE };

export function drawMakerMark(width, height) {
  return drawStrokes(segmentsOf(POLYLINES), EXTENT, width, height);
}

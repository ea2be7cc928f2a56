// Where two pictures of one view differ: pixelmatch marks the pixels whose colours
// differ beyond its threshold (leaving out the ones it takes for anti-aliasing), and
// marked pixels closer than `gap` to each other always end in one region. Regions
// with fewer than `minPixels` marked pixels are noise and left out.
import pixelmatch from 'pixelmatch';

// a, b: { width, height, data } (RGBA bytes, same size). Answers the regions, largest
// first, each { x, y, w, h, pixels }.
export function diffRegions(a, b, { threshold = 0.1, gap = 12, minPixels = 30 } = {}) {
  const { width, height } = a;
  if (b.width !== width || b.height !== height) throw new Error(`sizes differ: ${width}x${height} and ${b.width}x${b.height}`);
  const out = new Uint8Array(width * height * 4);
  pixelmatch(a.data, b.data, out, width, height, { threshold, diffMask: true, diffColor: [255, 0, 0], aaColor: [0, 0, 0] });
  const marked = [];
  for (let i = 0; i < width * height; i++) if (out[i * 4] === 255 && out[i * 4 + 3]) marked.push(i);
  return joinNear(marked, width, gap).filter((r) => r.pixels >= minPixels).sort((p, q) => q.pixels - p.pixels);
}

// Marked pixels (indices of a `width`-wide picture) joined through cells of `gap`
// pixels: a cell with a marked pixel joins its eight neighbours that have one too.
export function joinNear(marked, width, gap) {
  const cells = new Map();
  for (const i of marked) {
    const x = i % width, y = (i - x) / width;
    const key = `${Math.floor(x / gap)},${Math.floor(y / gap)}`;
    let c = cells.get(key);
    if (!c) cells.set(key, c = { x0: x, y0: y, x1: x, y1: y, pixels: 0 });
    c.x0 = Math.min(c.x0, x); c.y0 = Math.min(c.y0, y); c.x1 = Math.max(c.x1, x); c.y1 = Math.max(c.y1, y);
    c.pixels++;
  }
  const regions = [];
  const seen = new Set();
  for (const start of cells.keys()) {
    if (seen.has(start)) continue;
    seen.add(start);
    const r = { x0: Infinity, y0: Infinity, x1: -1, y1: -1, pixels: 0 };
    for (const stack = [start]; stack.length;) {
      const key = stack.pop();
      const c = cells.get(key);
      r.x0 = Math.min(r.x0, c.x0); r.y0 = Math.min(r.y0, c.y0); r.x1 = Math.max(r.x1, c.x1); r.y1 = Math.max(r.y1, c.y1);
      r.pixels += c.pixels;
      const [cx, cy] = key.split(',').map(Number);
      for (let dy = -1; dy <= 1; dy++) {
        for (let dx = -1; dx <= 1; dx++) {
          const next = `${cx + dx},${cy + dy}`;
          if (cells.has(next) && !seen.has(next)) { seen.add(next); stack.push(next); }
        }
      }
    }
    regions.push({ x: r.x0, y: r.y0, w: r.x1 - r.x0 + 1, h: r.y1 - r.y0 + 1, pixels: r.pixels });
  }
  return regions;
}

// Offsets [dx, dy] within `reach`, nearest first.
function offsets(reach) {
  const all = [];
  for (let dy = -reach; dy <= reach; dy++) for (let dx = -reach; dx <= reach; dx++) if (dx || dy) all.push([dx, dy]);
  return all.sort((p, q) => Math.abs(p[0]) + Math.abs(p[1]) - Math.abs(q[0]) - Math.abs(q[1]));
}

// Whether a region of `a` shows what `b` shows a few pixels away: the nearest offset
// [dx, dy] (b's pixel at x + dx, y + dy against a's at x, y) under which at most 3 % of
// the box's pixels differ by more than 40 in a channel, else null. Such a region is
// the same drawing laid out elsewhere, not drawn differently.
export function movedBy(a, b, r, reach = 8) {
  const limit = Math.max(4, Math.floor(r.w * r.h * 0.03));
  const { width, height } = a;
  for (const [dx, dy] of offsets(reach)) {
    let differ = 0;
    for (let y = r.y; y < r.y + r.h && differ <= limit; y++) {
      for (let x = r.x; x < r.x + r.w && differ <= limit; x++) {
        const bx = x + dx, by = y + dy;
        if (bx < 0 || by < 0 || bx >= width || by >= height) { differ++; continue; }
        const i = (y * width + x) * 4, j = (by * width + bx) * 4;
        if (Math.abs(a.data[i] - b.data[j]) > 40 || Math.abs(a.data[i + 1] - b.data[j + 1]) > 40
          || Math.abs(a.data[i + 2] - b.data[j + 2]) > 40) differ++;
      }
    }
    if (differ <= limit) return [dx, dy];
  }
  return null;
}

// The smallest laid-out element (of Chromium's layout, { name, r: [x, y, w, h] }) that
// holds the region's middle: what a reader looks for in the picture.
export function regionLabel(region, layout) {
  const mx = region.x + region.w / 2, my = region.y + region.h / 2;
  let best = null;
  for (const e of layout) {
    const [x, y, w, h] = e.r;
    if (mx < x || my < y || mx > x + w || my > y + h) continue;
    if (!best || w * h < best.r[2] * best.r[3]) best = e;
  }
  return best ? best.name : '';
}

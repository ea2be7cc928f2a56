// Draws the built-in images from shapes: the product's symbol (sound bars in a rounded
// square) as the app icons and the host's window icon, and the maker's word logo and mark.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { encodeIco, encodePng } from './png.mjs';
import { drawMakerMark } from './makermark.mjs';
import { drawWord } from './wordmark.mjs';

const BARS = [0.28, 0.52, 0.8, 0.58, 0.36];

function roundedBox(x, y, half, r) {
  const qx = Math.abs(x) - half + r;
  const qy = Math.abs(y) - half + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

// Colour of the symbol at a point of the unit square [-1, 1]^2: the white sound bars
// on their tile.
function sample(x, y) {
  const step = 0.3;
  for (let i = 0; i < BARS.length; i++) {
    const cx = (i - 2) * step;
    const h = BARS[i];
    if (Math.abs(x - cx) < 0.09 && Math.abs(y) < h) return [255, 255, 255, 255];
  }
  if (roundedBox(x, y, 0.98, 0.36) < 0) {
    const t = (y + 1) / 2;
    return [Math.round(255 - 40 * t), Math.round(106 + 20 * t), Math.round(61 + 30 * t), 255];
  }
  return [0, 0, 0, 0];
}

function drawSymbol(size) {
  const rgba = new Uint8Array(size * size * 4);
  const ss = 4;
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const acc = [0, 0, 0, 0];
      for (let sy = 0; sy < ss; sy++) {
        for (let sx = 0; sx < ss; sx++) {
          const x = ((px + (sx + 0.5) / ss) / size) * 2 - 1;
          const y = ((py + (sy + 0.5) / ss) / size) * 2 - 1;
          const c = sample(x, y);
          for (let k = 0; k < 3; k++) acc[k] += c[k] * c[3];
          acc[3] += c[3];
        }
      }
      const o = (py * size + px) * 4;
      const a = acc[3] / (ss * ss);
      for (let k = 0; k < 3; k++) rgba[o + k] = acc[3] ? Math.round(acc[k] / acc[3]) : 0;
      rgba[o + 3] = Math.round(a);
    }
  }
  return encodePng(size, size, rgba);
}

export function drawImages(web, icons) {
  mkdirSync(join(web, 'assets', 'appicons'), { recursive: true });
  mkdirSync(icons, { recursive: true });
  writeFileSync(join(web, 'assets', 'appicons', 'sonnelo-180.png'), drawSymbol(180));
  writeFileSync(join(web, 'assets', 'appicons', 'sonnelo-512.png'), drawSymbol(512));
  writeFileSync(join(web, 'assets', 'logo-mark-white.png'), drawMakerMark(291, 64));
  writeFileSync(join(web, 'assets', 'logo-word-white.png'), drawWord('Ferrowind', 400, 81));
  writeFileSync(join(icons, 'icon.png'), drawSymbol(256));
  writeFileSync(join(icons, 'icon.ico'),
    encodeIco([16, 24, 32, 48, 64, 256].map((size) => ({ size, png: drawSymbol(size) }))));
}

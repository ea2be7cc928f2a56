// The side-by-side tool's regions: which differing pixels make one region, its box
// and count, what is too small to report, whether it is the same drawing moved, and the
// element named for a region.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { diffRegions, movedBy, regionLabel } from '../../bench/side-by-side-regions.mjs';

// A dark 64x48 picture, with the given rectangles [x, y, w, h] painted light.
function picture(rects = [], width = 64, height = 48) {
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < data.length; i += 4) data.set([20, 20, 24, 255], i);
  for (const [x0, y0, w, h] of rects) {
    for (let y = y0; y < y0 + h; y++) for (let x = x0; x < x0 + w; x++) data.set([230, 230, 240, 255], (y * width + x) * 4);
  }
  return { width, height, data };
}

test('differing pixels are joined into boxed regions, largest first, and specks are left out', () => {
  const cases = [
    { name: 'the same picture', rects: [], want: [] },
    { name: 'one block', rects: [[10, 8, 6, 5]], want: [{ x: 10, y: 8, w: 6, h: 5, pixels: 30 }] },
    { name: 'blocks far apart, the larger first', rects: [[2, 2, 6, 6], [40, 30, 8, 8]],
      want: [{ x: 40, y: 30, w: 8, h: 8, pixels: 64 }, { x: 2, y: 2, w: 6, h: 6, pixels: 36 }] },
    { name: 'blocks 8 px apart make one region', rects: [[2, 2, 6, 6], [16, 4, 6, 6]],
      want: [{ x: 2, y: 2, w: 20, h: 8, pixels: 72 }] },
    { name: 'blocks 8 px apart on a slant make one region', rects: [[4, 4, 6, 6], [14, 14, 6, 6]],
      want: [{ x: 4, y: 4, w: 16, h: 16, pixels: 72 }] },
    { name: 'blocks 20 px apart stay two', rects: [[2, 2, 6, 6], [28, 2, 7, 6]],
      want: [{ x: 28, y: 2, w: 7, h: 6, pixels: 42 }, { x: 2, y: 2, w: 6, h: 6, pixels: 36 }] },
    { name: 'a speck under the least count', rects: [[30, 30, 2, 2]], want: [] },
  ];
  for (const c of cases) {
    const got = diffRegions(picture(), picture(c.rects), { gap: 12, minPixels: 30 });
    assert.deepEqual(got, c.want, c.name);
  }
});

test('a slight change of colour is no difference; pictures of different sizes are refused', () => {
  const nudged = picture();
  for (let i = 0; i < nudged.data.length; i += 4) nudged.data[i] += 2;
  assert.deepEqual(diffRegions(picture(), nudged), []);
  assert.throws(() => diffRegions(picture(), picture([], 64, 40)), /sizes differ: 64x48 and 64x40/);
});

test('a region whose drawing lies a few pixels apart is told from one drawn differently', () => {
  const cases = [
    { name: 'moved down 3 px', a: [[10, 10, 12, 6]], b: [[10, 13, 12, 6]], want: [0, 3] },
    { name: 'moved left 2 and up 1', a: [[20, 20, 9, 9]], b: [[18, 19, 9, 9]], want: [-2, -1] },
    { name: 'a bar against a frame around it', a: [[10, 10, 12, 6]],
      b: [[10, 10, 12, 1], [10, 15, 12, 1], [10, 10, 1, 6], [21, 10, 1, 6]], want: null },
    { name: 'moved further than the reach', a: [[10, 10, 6, 6]], b: [[10, 30, 6, 6]], want: null },
  ];
  for (const c of cases) {
    const a = picture(c.a), b = picture(c.b);
    const [region] = diffRegions(a, b, { gap: 24, minPixels: 1 });
    assert.deepEqual(movedBy(a, b, region), c.want, c.name);
  }
});

test('a region is named for the smallest laid-out element that holds its middle', () => {
  const layout = [
    { name: 'main', r: [0, 0, 1440, 900] },
    { name: '#v-tts › textarea#txt', r: [230, 180, 840, 180] },
    { name: '#v-tts › div.card', r: [210, 130, 880, 300] },
  ];
  assert.equal(regionLabel({ x: 600, y: 250, w: 40, h: 10 }, layout), '#v-tts › textarea#txt');
  assert.equal(regionLabel({ x: 215, y: 400, w: 10, h: 10 }, layout), '#v-tts › div.card');
  assert.equal(regionLabel({ x: 1500, y: 10, w: 10, h: 10 }, layout), '');
});

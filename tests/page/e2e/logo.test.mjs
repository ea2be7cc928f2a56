// The maker's logo as the studio shows it, read back by OCR at four device pixels per
// CSS pixel: the title bar reads maker | product, the footer's word logo the maker.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium } from './bench/browser.mjs';
import { startServer } from './bench/server.mjs';

let server;
let browser;
let page;
const dir = mkdtempSync(join(tmpdir(), 'snl-logo-'));

before(async () => {
  server = await startServer();
  browser = await launchChromium();
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, deviceScaleFactor: 4 });
  page = await context.newPage();
  await page.goto(new URL('sonnelo/index.html', server.base).href);
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(dir, { recursive: true, force: true });
});

// One line of text in a region spanning from the first element to the last, 8 px around.
async function read(name, first, last = first) {
  const clip = await page.evaluate(([a, z]) => {
    const r = document.querySelector(a).getBoundingClientRect();
    const s = document.querySelector(z).getBoundingClientRect();
    return { x: r.left - 8, y: Math.min(r.top, s.top) - 8, width: s.right - r.left + 16,
      height: Math.max(r.bottom, s.bottom) - Math.min(r.top, s.top) + 16 };
  }, [first, last]);
  const file = join(dir, `${name}.png`);
  await page.screenshot({ path: file, clip });
  return execFileSync('tesseract', [file, 'stdout', '--psm', '7'], { stdio: ['ignore', 'pipe', 'ignore'] })
    .toString().replace(/\s+/g, ' ').trim();
}

test('the title bar reads the maker, then the product; the footer\'s word logo the maker', async () => {
  // The separator is a faint hairline: OCR may or may not see it.
  assert.match(await read('title-bar', '#logo', '.tb .pn'), /^Ferrowind (\| )?Sonnelo$/);
  assert.equal(await read('footer-logo', '.f img'), 'Ferrowind');
});

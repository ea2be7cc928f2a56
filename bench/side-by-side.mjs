// The studio's views and dialogs side by side: each captured in the real window (the
// program's own window probe, the web view's pixels as the X server shows them) and in
// Chromium at the same size, both from the fakes' fixed data and with motion off, and
// the regions where the two differ listed and boxed.
// Usage: xvfb-run -a -s "-screen 0 1440x919x24" node bench/side-by-side.mjs [build-dir] [--min-pixels N]
// The window opens maximized under openbox, which this starts; on that screen its view
// is about 1440x900, and Chromium's viewport takes the view's size, whatever it is, and
// its pixel ratio (GDK_SCALE=2 with a screen twice the size compares HiDPI screens).
// Writes test-artifacts/side-by-side/: window/ and chromium/ (the captures), diff/ (per
// view: the window, Chromium and the differing pixels in red, regions boxed), report.txt
// and report.json (each region's box, its differing pixels, the smallest element of
// Chromium's layout at its middle, and whether it is the same drawing moved).
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { PNG } from 'pngjs';
import { installFakes } from '../tests/fakes/install.mjs';
import { launchChromium } from '../tests/page/e2e/bench/browser.mjs';
import { configuredScript } from '../tests/page/e2e/desktop-script/harness.mjs';
import { REPO } from '../tests/page/e2e/bench/paths.mjs';
import { startServer } from '../tests/page/e2e/bench/server.mjs';
import { diffRegions, movedBy, regionLabel } from './side-by-side-regions.mjs';

const args = process.argv.slice(2);
const flag = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : def; };
const MIN_PIXELS = Number(flag('--min-pixels', 30));
const BUILD = resolve(args[0] || 'build');
const OUT = join(REPO, 'test-artifacts', 'side-by-side');
const VIEWS = join(REPO, 'bench', 'side-by-side-views.js');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function firstLine(stream) {
  return new Promise((ok, fail) => {
    let text = '';
    stream.on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok(text.slice(0, text.indexOf('\n')));
    });
    stream.on('end', () => fail(new Error('ended before its first line')));
  });
}

// A window that never gets to the studio is ended after three minutes, and its run
// reported as failed.
function run(cmd, argv, opts) {
  return new Promise((ok) => {
    const child = spawn(cmd, argv, { ...opts, stdio: ['ignore', 'pipe', 'pipe'], timeout: 180000 });
    let out = '', err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.on('exit', (code) => ok({ code, out, err }));
  });
}

// A fresh user whose desktop has animations off, which the engine answers with reduced
// motion, in Berlin's time as Chromium's context has it.
function makeUser(work) {
  const home = join(work, 'home');
  mkdirSync(join(home, 'config', 'gtk-3.0'), { recursive: true });
  writeFileSync(join(home, 'config', 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
  return { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'), XDG_RUNTIME_DIR: home, TZ: 'Europe/Berlin' };
}

// The real window: the views script run by the window probe against the loopback
// fakes, with the pointer parked on the title bar so that it hovers nothing.
async function captureWindow(dir, work) {
  const fakes = spawn(process.execPath, [join(REPO, 'tests/fakes/loopback.mjs'), work], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const ready = JSON.parse(await firstLine(fakes.stdout));
    const prelude = join(work, 'prelude.js');
    writeFileSync(prelude, `const ask = (m) => window.webkit.messageHandlers.probe.postMessage(m);
await ask({ wheel: [innerWidth / 2, -12, 0] });
const snap = async (name) => {
  if (!(await ask({ capture: ${JSON.stringify(dir)} + '/' + name + '.png' }))) throw new Error('no capture of ' + name);
};\n`);
    const probe = await run(join(BUILD, 'tests/host/window_probe'), ['side-by-side', '--script', prelude, '--script', VIEWS,
      '--proxy', `http://127.0.0.1:${ready.port}`, '--cert', ready.cert, '--hosts', ready.hosts.join(',')],
    { env: makeUser(work) });
    const report = JSON.parse(probe.out.trim().split('\n').at(-1) || 'null');
    if (!Array.isArray(report?.page)) throw new Error(`the window probe failed (${probe.code}): ${JSON.stringify(report?.page)}\n${probe.err}`);
    return { shots: report.page, size: report.native.viewSize };
  } finally {
    fakes.kill('SIGTERM');
  }
}

// What each laid-out element is called in the report: its tag, id and classes, after
// the nearest ancestor with an id.
const LAYOUT = () => [...document.querySelectorAll('body *')].flatMap((e) => {
  const r = e.getBoundingClientRect();
  if (!r.width || !r.height || r.bottom < 0 || r.top > innerHeight) return [];
  const own = (n) => n.tagName.toLowerCase() + (n.id ? '#' + n.id : '')
    + (typeof n.className === 'string' && n.className.trim() ? '.' + n.className.trim().split(/\s+/).join('.') : '');
  const holder = e.parentElement && e.parentElement.closest('[id]');
  return [{ name: (holder ? '#' + holder.id + ' › ' : '') + own(e), r: [r.x, r.y, r.width, r.height] }];
});

// The faces the host gives the window for the font stack's Apple name: the first font
// of the stack that fontconfig has (not its default stand-in), regular and bold, made
// from the files' bytes. Chromium's own lookup of the stack would take the stand-in.
function hostFaceScript() {
  const fc = (pattern) => execFileSync('fc-match', ['-f', '%{family[0]}\t%{file}', pattern], { encoding: 'utf8' }).split('\t');
  const [standIn] = fc('sans-serif');
  for (const name of ['SF Pro Text', 'Helvetica Neue', 'Arial', 'Helvetica']) {
    const [family, regular] = fc(`${name}:weight=80`);
    if (family === standIn) continue;
    const faces = [['1 599', regular], ['600 1000', fc(`${name}:weight=200`)[1]]].map(([w, f]) => [w, readFileSync(f).toString('base64')]);
    return `for (const [weight, b64] of ${JSON.stringify(faces)})
      document.fonts.add(new FontFace('-apple-system', Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)), { weight }));`;
  }
  return '';
}

// Chromium gets the desktop adaptation script and the font faces as the host injects
// them, so both show the page with the desktop look, wording and font, and what
// differs is the engines.
async function captureChromium(dir, size, scale) {
  const server = await startServer();
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ locale: 'de-DE', timezoneId: 'Europe/Berlin', deviceScaleFactor: scale,
      viewport: { width: size[0], height: size[1] }, reducedMotion: 'reduce' });
    await context.addInitScript({ content: configuredScript() });
    await context.addInitScript({ content: hostFaceScript() });
    await installFakes(context);
    const page = await context.newPage();
    const layouts = {};
    await page.exposeFunction('__snap', async (name) => {
      layouts[name] = await page.evaluate(LAYOUT);
      await page.screenshot({ path: join(dir, name + '.png') });
    });
    await page.goto(new URL('sonnelo/index.html', server.base).href, { waitUntil: 'load' });
    const shots = await page.evaluate(`(async () => { const snap = (n) => window.__snap(n);\n${readFileSync(VIEWS, 'utf8')}\n})()`);
    return { shots, layouts };
  } finally {
    await browser.close();
    await server.close();
  }
}

const readPng = (path) => PNG.sync.read(readFileSync(path));

// The window's picture, Chromium's, and Chromium's dimmed with the differing pixels in
// red, side by side, each with the regions boxed: magenta where the two draw differently,
// cyan where the same drawing only lies a few pixels apart.
function diffPicture(a, b, regions) {
  const gap = 16, { width, height } = a;
  const out = new PNG({ width: width * 3 + gap * 2, height });
  out.data.fill(0x40);
  const put = (src, ox, dim) => {
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 4, o = (y * out.width + ox + x) * 4;
        for (let c = 0; c < 3; c++) out.data[o + c] = dim ? src.data[i + c] * 0.3 : src.data[i + c];
        out.data[o + 3] = 255;
      }
    }
  };
  put(a, 0, false);
  put(b, width + gap, false);
  put(b, (width + gap) * 2, true);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
      if (d > 24) out.data.set([255, 40, 40, 255], (y * out.width + (width + gap) * 2 + x) * 4);
    }
  }
  let colour;
  const dot = (x, y) => { if (x >= 0 && y >= 0 && x < out.width && y < out.height) out.data.set(colour, (y * out.width + x) * 4); };
  for (let p = 0; p < 3; p++) {
    const ox = p * (width + gap);
    for (const r of regions) {
      colour = r.moved ? [0, 220, 255, 255] : [255, 0, 255, 255];
      for (let t = -2; t < 0; t++) {
        for (let x = r.x + t; x <= r.x + r.w - t; x++) { dot(ox + x, r.y + t); dot(ox + x, r.y + r.h - 1 - t); }
        for (let y = r.y + t; y <= r.y + r.h - t; y++) { dot(ox + r.x + t, y); dot(ox + r.x + r.w - 1 - t, y); }
      }
    }
  }
  return PNG.sync.write(out);
}

function compare(name, layout) {
  const a = readPng(join(OUT, 'window', name + '.png'));
  const b = readPng(join(OUT, 'chromium', name + '.png'));
  const regions = diffRegions(a, b, { minPixels: MIN_PIXELS })
    .map((r) => ({ ...r, at: regionLabel(r, layout || []), moved: movedBy(a, b, r) }));
  writeFileSync(join(OUT, 'diff', name + '.png'), diffPicture(a, b, regions));
  return regions;
}

rmSync(OUT, { recursive: true, force: true });
for (const d of ['window', 'chromium', 'diff']) mkdirSync(join(OUT, d), { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'sonnelo-side-by-side-'));
const wm = spawn('openbox', [], { stdio: 'ignore' });
await sleep(500);
let real, chromium;
try {
  real = await captureWindow(join(OUT, 'window'), work);
} finally {
  wm.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
// The window's pixels per CSS pixel (GDK_SCALE), which Chromium then draws at too.
const scale = readPng(join(OUT, 'window', real.shots[0] + '.png')).width / real.size[0];
chromium = await captureChromium(join(OUT, 'chromium'), real.size, scale);
if (JSON.stringify(real.shots) !== JSON.stringify(chromium.shots)) {
  throw new Error(`the engines went through different views: ${real.shots} and ${chromium.shots}`);
}
const report = {};
const lines = [`side by side at ${real.size.join('x')} (${scale} device pixels a pixel), regions of at least ${MIN_PIXELS} differing device pixels`];
for (const name of real.shots) {
  report[name] = compare(name, chromium.layouts[name].map((e) => ({ ...e, r: e.r.map((v) => v * scale) })));
  const drawn = report[name].filter((r) => !r.moved);
  lines.push(`${name}: ${drawn.length} region(s) drawn differently, ${report[name].length - drawn.length} moved`);
  for (const r of [...drawn, ...report[name].filter((r) => r.moved)]) {
    const moved = r.moved ? `  (moved ${r.moved.map((d) => (d > 0 ? '+' : '') + d).join(',')})` : '';
    lines.push(`  ${r.w}x${r.h} at ${r.x},${r.y}: ${r.pixels} px  ${r.at}${moved}`);
  }
}
writeFileSync(join(OUT, 'report.json'), JSON.stringify(report, null, 1));
writeFileSync(join(OUT, 'report.txt'), lines.join('\n') + '\n');
console.log(lines.join('\n'));
console.log(`pictures and report in ${OUT}`);

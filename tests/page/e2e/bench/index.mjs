// The browser test bench: the built tree on a loopback server, Chromium, the fakes,
// and helpers to open the studio in a known state. Typical use:
//   const bench = await startBench();                 // in before()
//   const s = await bench.open({ key: true, storage: { 'snl-text': 'Hallo' } });
//   ... s.page, s.el (FakeElevenLabs), s.fx, s.openai, s.errors ...
//   await s.close();  await bench.close();            // in after()
import { FAKE_KEY } from '../../../fakes/elevenlabs.mjs';
import { installFakes } from '../../../fakes/install.mjs';
import { launchChromium, newGermanContext } from './browser.mjs';
import { artifact } from './paths.mjs';
import { startServer } from './server.mjs';

export { FAKE_KEY };
export { FakeElevenLabs } from '../../../fakes/elevenlabs.mjs';
export { FakeExchange } from '../../../fakes/exchange.mjs';
export { OPENAI_KEY } from '../../../fakes/openai.mjs';

const STUDIO = 'sonnelo/index.html';

// A key entry of the shared key store `fw-api-keys`.
export function keyEntry(key = FAKE_KEY, p = 'elevenlabs', label = 'ElevenLabs', id = `k${Math.random().toString(36).slice(2, 8)}`) {
  return { id, p, key, label };
}

export async function startBench() {
  const server = await startServer();
  const browser = await launchChromium();
  return {
    open: (opts) => openStudio(browser, server.base, opts),
    async close() { await browser.close(); await server.close(); },
  };
}

// Opens the studio in a fresh context.
// opts: key (true: the fake's key; a text: that key; false/absent: none),
//   keys (entries of fw-api-keys, replaces key), storage ({ name: text or value
//   stored as JSON }), el/fx/openai (fakes to use; new ones otherwise),
//   clock (true or { time }: Playwright's clock installed before the page loads),
//   viewport, javaScriptEnabled (false: the markup as served). Waits for the load event.
// Answers { page, context, el, fx, openai, errors (uncaught page errors), reload, close }.
async function openStudio(browser, base, opts = {}) {
  const context = await newGermanContext(browser, opts);
  const fakes = await installFakes(context, opts);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  if (opts.clock) await page.clock.install(opts.clock === true ? {} : opts.clock);
  const store = { ...(opts.storage || {}) };
  const keys = opts.keys ?? (opts.key ? [keyEntry(opts.key === true ? FAKE_KEY : opts.key)] : null);
  if (keys) store['fw-api-keys'] = keys;
  if (Object.keys(store).length) {
    await page.goto(new URL('__bench/blank.html', base).href);
    await page.evaluate((s) => {
      for (const [k, v] of Object.entries(s)) localStorage.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
    }, store);
  }
  const go = () => page.goto(new URL(STUDIO, base).href, { waitUntil: 'load' });
  await go();
  return { page, context, ...fakes, errors, reload: go, close: () => context.close() };
}

// Waits until a condition (sync or async) holds, e.g. on a fake whose requests
// arrive asynchronously.
export async function until(cond, ms = 5000) {
  for (const end = Date.now() + ms; !(await cond()); await new Promise((r) => setTimeout(r, 20))) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + cond);
  }
}

// The local storage of the page's origin as an object of texts.
export function storageOf(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
}

// A status line's text and classes, e.g. { text: '✓ Fertig', cls: 'msg ok' }.
export function msgOf(page, id) {
  return page.evaluate((i) => ({ text: $(i).textContent, cls: $(i).className }), id);
}

// The name of the visible view (the one section v-* without `hidden`), or null.
export function visibleView(page) {
  return page.evaluate(() => {
    const shown = [...document.querySelectorAll('section.main')].filter((s) => !s.hidden);
    return shown.length === 1 ? shown[0].id.slice(2) : (shown.length ? shown.map((s) => s.id).join(',') : null);
  });
}

// A screenshot kept in test-artifacts/ (git-ignored) for a reviewer.
export function shot(page, name, opts = {}) {
  return page.screenshot({ path: artifact(`${name}.png`), ...opts });
}

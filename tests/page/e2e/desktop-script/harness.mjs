// A Chromium tab with the desktop script as the host injects it: the script as
// CMake configures it, a stand-in page bridge installed before it, and an origin
// ending in .localhost whose pages and requests are answered from memory.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS } from '../bench/browser.mjs';
import { REPO } from '../bench/paths.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));

export const SOURCE = join(REPO, 'desktop-script', 'desktop.js');
export const ORIGIN = 'http://app.localhost';
export const PORTAL = 'https://portal.example';

// The script after configure_file, so a stray @NAME@ or a substitution gone
// wrong shows here as it would in the host.
export function configuredScript(origin = PORTAL) {
  const out = join(mkdtempSync(join(tmpdir(), 'desktop-script-')), 'desktop.js');
  execFileSync('cmake', [
    `-DIN=${SOURCE}`, `-DOUT=${out}`,
    `-DPORTAL_ORIGIN=${origin}`, '-P', join(HERE, 'configure.cmake'),
  ]);
  return readFileSync(out, 'utf8');
}

export function launch() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [...CHROMIUM_ARGS, '--autoplay-policy=no-user-gesture-required'],
  });
}

// The host's bridge as the page sees it: frozen, invoke(command, args) gives a
// promise that rejects with a plain text. Arguments cross as JSON, as to the host.
const BRIDGE = `Object.defineProperty(window, '__fwBridge', { value: Object.freeze({
  invoke: (cmd, args) => window.__hostCall(cmd, JSON.stringify(args))
    .then((a) => (a.ok ? a.value : Promise.reject(a.error))),
}) });`;

// 1x1 transparent PNG for images that must render.
export const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

const CORS = { 'access-control-allow-origin': '*', 'access-control-allow-headers': '*',
  'access-control-allow-methods': '*' };

// options: pages (path on ORIGIN -> HTML), bridge (false: no bridge), scriptRuns
// (how often the script is registered), answer(cmd, args) -> value, or throws a
// text to reject, before (a script that runs first in every document). Every call
// and every network request is recorded.
export async function openTab(browser, script, { pages = {}, bridge = true, scriptRuns = 1, answer, before } = {}) {
  const context = await browser.newContext();
  if (before) await context.addInitScript(before);
  const calls = [];
  const requests = [];
  if (bridge) {
    await context.exposeFunction('__hostCall', async (cmd, json) => {
      const args = JSON.parse(json);
      calls.push({ cmd, args, json });
      try {
        return { ok: true, value: answer ? await answer(cmd, args) : null };
      } catch (error) {
        return { ok: false, error: String(error) };
      }
    });
    await context.addInitScript(BRIDGE);
  }
  for (let i = 0; i < scriptRuns; i++) await context.addInitScript(script);
  await context.route('**/*', (route) => {
    const req = route.request();
    const url = new URL(req.url());
    requests.push({ url: req.url(), method: req.method(), body: req.postData(),
      navigation: req.isNavigationRequest() });
    if (url.origin === ORIGIN && pages[url.pathname] !== undefined) {
      return route.fulfill({ contentType: 'text/html; charset=utf-8', body: pages[url.pathname] });
    }
    if (url.pathname.endsWith('.png')) return route.fulfill({ contentType: 'image/png', body: PNG });
    if (req.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: CORS });
    return route.fulfill({ contentType: 'application/json', headers: CORS,
      body: JSON.stringify({ real: true, method: req.method(), url: req.url(), body: req.postData() }) });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  return { context, page, calls, requests, errors, close: () => context.close() };
}

export const opened = (calls) => calls.filter((c) => c.cmd === 'link_open_url').map((c) => c.args.url);
export const relayed = (calls) => calls.filter((c) => c.cmd === 'hd_fetch');

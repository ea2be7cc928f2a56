// Debian's Chromium under Playwright, with the flags that keep it off the network.
import { chromium } from 'playwright-core';

export const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export function launchChromium() {
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: CHROMIUM_ARGS });
}

// A German context as the studio's users have it.
export function newGermanContext(browser, opts = {}) {
  return browser.newContext({
    locale: 'de-DE',
    timezoneId: 'Europe/Berlin',
    viewport: opts.viewport ?? { width: 1440, height: 900 },
    reducedMotion: 'no-preference',
    acceptDownloads: true,
    javaScriptEnabled: opts.javaScriptEnabled ?? true,
  });
}

// The desktop script in Chromium, injected at document start behind a stand-in
// page bridge, as the host does it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { wav16 } from '../../fakes/audio.mjs';
import {
  configuredScript, launch, openTab, opened, ORIGIN, PNG, PORTAL, relayed, SOURCE,
} from './desktop-script/harness.mjs';
import { webRoot } from './bench/server.mjs';

const SITE = 'https://ferrowind.de/';
const b64 = (s) => Buffer.from(s).toString('base64');
const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;');
const doc = (body, head = '') => `<!doctype html><html><head><meta charset="utf-8">${head}</head><body>${body}</body></html>`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let browser;
let script;
before(async () => {
  script = configuredScript();
  browser = await launch();
});
after(() => browser?.close());

async function tab(pages, options = {}) {
  const t = await openTab(browser, script, { pages, ...options });
  await t.page.goto(ORIGIN + Object.keys(pages)[0]);
  return t;
}

describe('build', () => {
  test('configure_file fills in the portal origin and nothing else', () => {
    const origin = 'https://portal.harrowdel.de';
    const out = configuredScript(origin);
    assert.match(out, /const HD = 'https:\/\/portal\.harrowdel\.de';/);
    assert.equal(out, readFileSync(SOURCE, 'utf8').replace('@PORTAL_ORIGIN@', origin));
  });

  test('a logo click opens the site the studio\'s own logo links to', () => {
    const studio = readFileSync(new URL('../../../studio/index.html', import.meta.url), 'utf8');
    const logo = studio.match(/<a id="logo"[^>]*\shref="([^"]+)"/);
    assert.ok(logo, 'the studio has its logo link');
    assert.equal(logo[1], SITE);
    assert.match(readFileSync(SOURCE, 'utf8'), new RegExp(`const SITE = '${SITE}';`));
  });
});

describe('text rewriting', () => {
  // [text as the page has it, text as the desktop shows it]
  const CASES = [
    ['Version 1.0', 'Version 1.0.0'],
    ['Version 1.0.1', 'Version 1.0.0'],
    ['Version 1.0.2', 'Version 1.0.2'],
    ['Version 1.05', 'Version 1.05'],
    ['Version 1.0.0 · Web', 'Version 1.0.0 · Linux'],
    ['Version 1.0 · Browser', 'Version 1.0.0 · Linux'],
    ['Version 2.3 · Webseite', 'Version 2.3 · Webseite'],
    ['Version 1.0 · Web · macOS', 'Version 1.0.0 · Linux'],
    ['Webversion: Läuft ohne Installation.', 'Läuft ohne Installation.'],
    ['Webversion. Browser · 2.3', 'Linux · 1.0.0'],
    ['Webversion · 1.0', 'Webversion · 1.0'],
    ['Läuft überall. Die Mac-App gibt es im Store. Viel Spaß.', 'Läuft überall. Viel Spaß.'],
    ['Deine Keys bleiben in diesem Browser.', 'Deine Keys bleiben auf diesem PC.'],
    ['Gespeichert in deinem Browser', 'Gespeichert auf diesem PC'],
    ['A im Browser, B im Browser', 'A in der App, B in der App'],
    ['Keine Verbindung zu ElevenLabs (Internet oder Browser blockiert die Anfrage).',
      'Keine Verbindung zu ElevenLabs (bitte Internet prüfen).'],
    ['Bitte Pop-ups erlauben und Chrome oder Safari nutzen.', 'Bitte Pop-ups erlauben.'],
    ['Kestrin · Windows · macOS', 'Kestrin · Linux'],
    ['Kestrin · macOS · Windows', 'Kestrin · Linux'],
    ['  Browser · 2.3  ', '  Linux · 1.0.0  '],
    ['macOS · 1.2.3', 'Linux · 1.0.0'],
    ['Web · 2', 'Web · 2'],
    ['Mehr: Web · 2.3', 'Mehr: Web · 2.3'],
    ['Neu in der Browser-Version 1.0', 'Neu in der Linux-Version 1.0.0'],
    ['Fertig. Hol dir auch die Mac-App! Danke.', 'Fertig. Danke.'],
    ['Erste Zeile\nDie Mac-App folgt.', 'Erste Zeile'],
    ['Die Mac-App ist da.', ''],
    ['Anklicken zum Anhören · als WAV oder MP3 sichern · in Chrome direkt in Final Cut oder in den Finder ziehen',
      'Anklicken zum Anhören · als WAV oder MP3 sichern · direkt in den Dateimanager oder ein Schnittprogramm ziehen'],
    ['Nichts zu tun hier.', 'Nichts zu tun hier.'],
  ];
  const rows = CASES.map(([input], i) => `<p id="r${i}">${esc(input)}</p>`).join('');

  test('texts in the document, added elements and added text nodes', async () => {
    const t = await tab({ '/': doc(rows) });
    const seen = await t.page.evaluate(async (inputs) => {
      const tick = () => new Promise((r) => setTimeout(r, 0));
      const parsed = inputs.map((_, i) => document.getElementById(`r${i}`).textContent);
      const holder = document.body.appendChild(document.createElement('div'));
      for (const input of inputs) holder.appendChild(document.createElement('p')).textContent = input;
      const boxes = inputs.map(() => holder.appendChild(document.createElement('span')));
      await tick();
      boxes.forEach((box, i) => box.appendChild(document.createTextNode(inputs[i])));
      await tick();
      return { parsed, added: [...holder.querySelectorAll('p')].map((p) => p.textContent),
        textNodes: boxes.map((b) => b.textContent) };
    }, CASES.map(([input]) => input));
    const want = CASES.map(([, out]) => out);
    assert.deepEqual(seen.parsed, want);
    assert.deepEqual(seen.added, want);
    assert.deepEqual(seen.textNodes, want);
    await t.close();
  });

  test('edition chips once; script texts too; changed texts of existing nodes not at all', async () => {
    const t = await tab({ '/': doc(`<span class="chip b" id="c1">Webversion · 1.0</span>
      <span class="chip" id="c2">Webversion · 1.0</span><span class="chip b" id="c3">Beta</span>
      <p id="p">Läuft</p><script type="text/plain" id="tpl">Läuft im Browser</script>`) });
    const seen = await t.page.evaluate(async () => {
      const late = document.body.appendChild(document.createElement('span'));
      late.className = 'chip b';
      late.textContent = 'Webversion · 1.0';
      document.getElementById('p').firstChild.data = 'Läuft im Browser';
      await new Promise((r) => setTimeout(r, 0));
      const text = (id) => document.getElementById(id).textContent;
      return [text('c1'), text('c2'), text('c3'), late.textContent, text('p'), text('tpl')];
    });
    assert.deepEqual(seen,
      ['Linux · 1.0.0', 'Webversion · 1.0', 'Beta', 'Webversion · 1.0', 'Läuft im Browser', 'Läuft in der App']);
    await t.close();
  });
});

// Names of other desktops' programs, of browsers and of the web edition, as whole words.
const FOREIGN = /\b(Webversion|Browser|Chrome|Chromium|Safari|Firefox|Edge|Mac|macOS|Windows|Finder|Explorer|Final Cut|Premiere|iMovie)\b/g;

describe('the studio page\'s wording', () => {
  // Every text of the page as served, hidden views and dialogs included: the text nodes
  // (the page script's own, so the messages it will show, among them), the document's
  // title and the attributes that a user sees or hears. Answers each name found, in
  // order, with the text around it.
  const foreignNames = (page, pattern) => page.evaluate(({ source, flags }) => {
    const re = new RegExp(source, flags);
    const texts = [];
    const walk = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_TEXT);
    for (let t = walk.nextNode(); t; t = walk.nextNode()) texts.push(t.nodeValue);
    for (const el of document.querySelectorAll('[title],[placeholder],[aria-label],[alt]')) {
      for (const a of ['title', 'placeholder', 'aria-label', 'alt']) if (el.hasAttribute(a)) texts.push(el.getAttribute(a));
    }
    return texts.flatMap((t) => [...t.matchAll(re)].map((m) => [m[0], t.slice(Math.max(0, m.index - 30), m.index + 40)]));
  }, { source: pattern.source, flags: pattern.flags });
  const names = (found) => found.map(([name]) => name);

  const studio = () => readFileSync(join(webRoot(), 'sonnelo', 'index.html'), 'utf8');

  test('the web wording names browsers and other desktops\' programs; the desktop script leaves none', async () => {
    const pages = { '/sonnelo/index.html': studio() };
    const web = await tab(pages, { scriptRuns: 0 });
    const desktop = await tab(pages);
    await sleep(300);  // the page's start-up adds its views' texts
    const webFound = await foreignNames(web.page, FOREIGN);
    assert.deepEqual(names(webFound), ['Webversion', 'Chrome', 'Final Cut', 'Finder', 'Browser'], JSON.stringify(webFound));
    assert.deepEqual(await foreignNames(desktop.page, FOREIGN), []);
    const shown = await desktop.page.evaluate(() => [document.getElementById('edition').textContent,
      document.getElementById('howto').textContent,
      [...document.scripts].some((x) => x.text.includes('Keine Verbindung zu ElevenLabs (bitte Internet prüfen).'))]);
    assert.deepEqual(shown, ['Linux · 1.0.0',
      'Anklicken zum Anhören · als WAV oder MP3 sichern · direkt in den Dateimanager oder ein Schnittprogramm ziehen', true]);
    await Promise.all([web.close(), desktop.close()]);
  });
});

// The web layout of a studio-like page: back bar, framed window, dots, chip, footer.
const DOT = 'display:inline-block;width:12px;height:12px;border-radius:50%';
const WEB_LAYOUT = doc(`
  <div class="back"><a href="../index.html#apps">← harrowdel</a></div>
  <div class="win" style="max-width:1000px;margin:30px auto;border-radius:14px;box-shadow:0 10px 40px #000">
    <div class="tb">
      <span class="l"><i style="${DOT};background:#ff5f57"></i><i style="${DOT};background:#febc2e"></i><i style="${DOT};background:#28c840"></i></span>
      <a class="logo fw-logo fwl" id="logo" href="https://maker.example/" target="_blank"><span class="flip"><img class="face word" src="/assets/logo-word-white.png" style="height:14px" alt="M"><img class="face mark" src="/assets/logo-mark-white.png" style="height:11px" alt=""></span></a>
      <b>Sonnelo</b><span class="chip b" id="edition">Webversion · 1.0</span>
    </div>
    <div class="body">Inhalt</div>
    <div class="f"><img src="../assets/logo-word-white.png" style="height:11px" alt=""><span id="ver">Version 1.0.0 · Web</span></div>
  </div>
  <p id="err">Keine Verbindung zu ElevenLabs (Internet oder Browser blockiert die Anfrage).</p>`,
'<style>body{padding:24px;background:#000 url(/bg.png)}</style>');

// The rules and keyframes of the desktop look, in their order.
const LOOK = [
  '.back,.fw-back,.fw-wa{display:none!important}',
  'body{padding:0!important;background:#1C1C1E!important;background-image:none!important;display:block!important;min-height:100vh}',
  '.win{width:100%!important;max-width:none!important;min-height:100vh;border-radius:0!important;box-shadow:none!important}',
  '.tb .l{display:none!important}',
  '.win{display:flex!important;flex-direction:column}',
  '.win>.body{flex:1}',
  '.fwl{cursor:pointer;display:inline-block;perspective:700px;line-height:0;vertical-align:middle}',
  '.fwl .flip{display:grid;place-items:center start;transform-style:preserve-3d}',
  '.fwl .face{grid-area:1/1;width:auto!important;max-width:none!important}',
  '.fwl .face.mark{justify-self:center;opacity:0}',
  '.fwl.fw-spin .flip{animation:fwspin .85s linear forwards}',
  '.fwl.fw-spin .word{animation:fwhideA .85s linear forwards}',
  '.fwl.fw-spin .mark{animation:fwshowA .85s linear forwards}',
  '.fwl.fw-unspin .flip{animation:fwspinBack .85s linear forwards}',
  '.fwl.fw-unspin .word{animation:fwshowB .85s linear forwards}',
  '.fwl.fw-unspin .mark{animation:fwhideB .85s linear forwards}',
  '@keyframes fwspin{from{transform:rotateY(0)}to{transform:rotateY(360deg)}}',
  '@keyframes fwspinBack{from{transform:rotateY(360deg)}to{transform:rotateY(0)}}',
  '@keyframes fwhideA{0%,24.9%{opacity:1}25%,100%{opacity:0}}',
  '@keyframes fwshowA{0%,24.9%{opacity:0}25%,100%{opacity:1}}',
  '@keyframes fwhideB{0%,74.9%{opacity:1}75%,100%{opacity:0}}',
  '@keyframes fwshowB{0%,74.9%{opacity:0}75%,100%{opacity:1}}',
];

describe('desktop look', () => {
  test('one style element with exactly the listed rules and keyframes, last in the head', async () => {
    const t = await tab({ '/': WEB_LAYOUT });
    const { got, want, sheets } = await t.page.evaluate((look) => {
      const mine = document.head.lastElementChild;
      const ref = new CSSStyleSheet();
      ref.replaceSync(look.join('\n'));
      const text = (sheet) => [...sheet.cssRules].map((r) => r.cssText);
      return { got: text(mine.sheet), want: text(ref), sheets: document.styleSheets.length };
    }, LOOK);
    assert.equal(want.length, LOOK.length, 'every listed rule parses');
    assert.deepEqual(got, want);
    assert.equal(sheets, 2);
    await t.close();
  });

  test('a web layout becomes a window-filling desktop layout with desktop wording', async () => {
    const t = await tab({ '/': WEB_LAYOUT });
    const s = await t.page.evaluate(() => {
      const cs = (sel) => getComputedStyle(document.querySelector(sel));
      const win = document.querySelector('.win');
      return {
        back: cs('.back').display, dots: cs('.tb .l').display,
        dotsInline: document.querySelector('.l').style.getPropertyPriority('display'),
        radius: cs('.win').borderTopLeftRadius, shadow: cs('.win').boxShadow,
        full: win.offsetWidth === document.documentElement.clientWidth, flex: cs('.win>.body').flexGrow,
        bg: cs('body').backgroundColor, bgImage: cs('body').backgroundImage, pad: cs('body').paddingTop,
        chip: document.getElementById('edition').textContent, ver: document.getElementById('ver').textContent,
        err: document.getElementById('err').textContent, logos: document.querySelectorAll('.fwl').length,
      };
    });
    assert.deepEqual(s, {
      back: 'none', dots: 'none', dotsInline: 'important', radius: '0px', shadow: 'none', full: true, flex: '1',
      bg: 'rgb(28, 28, 30)', bgImage: 'none', pad: '0px', chip: 'Linux · 1.0.0',
      ver: 'Version 1.0.0 · Linux', err: 'Keine Verbindung zu ElevenLabs (bitte Internet prüfen).', logos: 1,
    });
    await t.close();
  });

  test('window chrome: the dots\' parent hidden, wide framed ancestors unframed, twice', async () => {
    const red = 'background:rgb(255,95,87)';
    const t = await tab({ '/': doc(`
      <div id="frame" style="width:900px;margin:20px auto;border-radius:12px;box-shadow:0 4px 20px #000">
        <div id="inner" style="width:300px;border-radius:8px">
          <div id="lights"><i style="${DOT};width:16px;${red}"></i><i style="${DOT};background:#febc2e"></i></div>
        </div>
        <div id="crowd"><i style="${DOT};${red}"></i><i></i><i></i><i></i><i></i></div>
        <div id="wide"><i style="display:inline-block;width:17px;height:5px;${red}"></i></div>
      </div>
      <div id="plain" style="width:900px;margin:20px"></div>
      <script>
        addEventListener('DOMContentLoaded', () => setTimeout(() => document.body.insertAdjacentHTML('beforeend',
          '<div id="late" style="width:800px;border-radius:9px"><div id="lateDots"><i style="${DOT};${red}"></i></div></div>'), 200));
      </script>`, '<style>body{padding:30px;margin:10px}</style>') });
    // The dots added after the first pass are found by the second.
    await t.page.waitForFunction(() => document.getElementById('lateDots')?.style.display === 'none',
      null, { timeout: 5000 });
    const s = await t.page.evaluate(() => {
      const st = (id) => document.getElementById(id).style;
      const cs = (id) => getComputedStyle(document.getElementById(id));
      const frame = document.getElementById('frame');
      return {
        lights: [st('lights').display, st('lights').getPropertyPriority('display')],
        crowd: st('crowd').display, wide: st('wide').display, inner: st('inner').cssText, plain: st('plain').cssText,
        frame: [cs('frame').borderTopLeftRadius, cs('frame').boxShadow, cs('frame').marginTop,
          st('frame').getPropertyPriority('width'), st('frame').getPropertyValue('max-width')],
        frameFull: frame.offsetWidth === document.body.clientWidth,
        body: [document.body.style.padding, document.body.style.margin,
          document.body.style.getPropertyPriority('margin')],
        late: [st('lateDots').display, cs('late').borderTopLeftRadius],
      };
    });
    assert.deepEqual(s, {
      lights: ['none', 'important'], crowd: '', wide: '', inner: 'width: 300px; border-radius: 8px;',
      plain: 'width: 900px; margin: 20px;',
      frame: ['0px', 'none', '0px', 'important', 'none'], frameFull: true,
      body: ['0px', '0px', 'important'], late: ['none', '0px'],
    });
    await t.close();
  });
});

const PNG_URI = `data:image/png;base64,${PNG.toString('base64')}`;
const WORD = '/assets/logo-word-white.png';

// Waits until the recorded calls stop growing, so a missing or doubled call shows.
async function settled(calls, ms = 250) {
  for (let n = -1; n !== calls.length;) {
    n = calls.length;
    await sleep(ms);
  }
  return calls;
}

describe('logo', () => {
  test('the first word logo near the top gets the flip wrapper; decoys stay', async () => {
    const box = 'height:20px;width:100px';
    const t = await tab({ '/': doc(`
      <div class="f"><img src="${WORD}" style="${box}"></div>
      <footer><img src="${WORD}" style="${box}"></footer>
      <img src="${WORD}" style="position:absolute;top:200px;${box}">
      <img src="${WORD}" style="height:0;width:100px">
      <img src="/assets/other.png" style="${box}">
      <img id="square" src="${PNG_URI}" style="height:20px;width:40px">
      <img id="word" src="${PNG_URI}" style="${box}" alt="Logo">`) });
    const s = await t.page.evaluate(() => {
      const word = document.getElementById('word');
      const flip = word.parentElement;
      const wrap = flip.parentElement;
      const mark = flip.lastElementChild;
      return {
        wrappers: document.querySelectorAll('.fwl').length, wrap: wrap.className, flip: flip.className,
        place: wrap.previousElementSibling.id, faces: [...flip.children].map((c) => c.className),
        word: [word.style.height, word.alt], mark: [mark.getAttribute('src'), mark.alt, parseFloat(mark.style.height)],
        decoys: [...document.images].filter((i) => !i.closest('.fwl')).map((i) => i.className).join(''),
      };
    });
    assert.equal(Math.abs(s.mark[2] - 14.4) < 0.01, true, `mark height ${s.mark[2]}`);
    s.mark[2] = 'ok';
    assert.deepEqual(s, {
      wrappers: 1, wrap: 'fwl', flip: 'flip', place: 'square', faces: ['face word', 'face mark'],
      word: ['20px', 'Logo'], mark: ['/assets/logo-mark-white.png', '', 'ok'], decoys: '',
    });
    await t.close();
  });

  test('word logo image: mark beside it, hover flips, a click opens the maker\'s site once', async () => {
    const t = await tab({ '/sub/page.html': doc(`<header><a id="ml" href="https://maker.example/">
      <img id="word" src="..${WORD}?v=2" style="height:16px"></a></header>
      <script>window.own = 0; document.getElementById('ml').addEventListener('click', () => own++);</script>`) });
    const mark = await t.page.evaluate(() => document.querySelector('.fwl .mark').getAttribute('src'));
    assert.equal(mark, '../assets/logo-mark-white.png?v=2');
    const cls = () => t.page.evaluate(() => document.querySelector('.fwl').className);
    await t.page.evaluate(() => document.querySelector('.fwl').dispatchEvent(new PointerEvent('pointerleave')));
    assert.equal(await cls(), 'fwl');
    await t.page.hover('.fwl');
    assert.equal(await cls(), 'fwl fw-spin');
    await t.page.mouse.move(600, 600);
    assert.equal(await cls(), 'fwl fw-unspin');
    await t.page.click('.fwl');
    assert.deepEqual(opened(await settled(t.calls)), [SITE]);
    assert.equal(await t.page.evaluate(() => window.own), 0);
    assert.equal(t.requests.filter((r) => r.url.includes('maker.example')).length, 0);
    await t.close();
  });

  test('a page with its own logo wrapper keeps it; its click opens the site once', async () => {
    const t = await tab({ '/': WEB_LAYOUT });
    await t.page.click('#logo');
    assert.deepEqual(opened(await settled(t.calls)), [SITE]);
    assert.equal(await t.page.evaluate(() => document.querySelectorAll('.fwl, .fwl .face').length), 3);
    assert.equal(t.context.pages().length, 1);
    await t.close();
  });

  test('logos that appear later are wrapped by the 800 ms, 2,500 ms and after-click passes', async () => {
    // Times count from the page's DOMContentLoaded; log holds [time, wrapped].
    const page = (addAt, clickAt, checks) => doc(`<script>
      window.log = [];
      addEventListener('DOMContentLoaded', () => {
        setTimeout(() => document.body.insertAdjacentHTML('afterbegin', '<img src="${WORD}" style="height:20px">'), ${addAt});
        if (${clickAt}) setTimeout(() => document.body.click(), ${clickAt});
        for (const at of ${JSON.stringify(checks)}) setTimeout(() => log.push([at, !!document.querySelector('.fwl')]), at);
      });
    </script>`);
    const tabs = await Promise.all([
      tab({ '/': page(400, 0, [1500]) }),
      tab({ '/': page(1000, 0, [1800, 2900]) }),
      tab({ '/': page(1000, 1100, [1700]) }),
    ]);
    await sleep(3300);
    const logs = await Promise.all(tabs.map((t) => t.page.evaluate(() => window.log)));
    assert.deepEqual(logs, [[[1500, true]], [[1800, false], [2900, true]], [[1700, true]]]);
    await Promise.all(tabs.map((t) => t.close()));
  });
});

const silentWav = (seconds) => `data:audio/wav;base64,${wav16(Buffer.alloc(seconds * 8000 * 2), 8000).toString('base64')}`;

describe('media', () => {
  test('starting one audio or video element pauses the others of the document', async () => {
    const src = silentWav(2);
    const t = await tab({ '/': doc(`<audio id="a" loop src="${src}"></audio><audio id="b" loop src="${src}"></audio>
      <video id="v" loop src="${src}"></video>`) });
    const s = await t.page.evaluate(async (src) => {
      const el = (id) => document.getElementById(id);
      const start = (m) => new Promise((r) => { m.addEventListener('playing', r, { once: true }); m.play(); });
      const detached = new Audio(src);
      detached.loop = true;
      await start(el('a'));
      await start(detached);
      await start(el('b'));
      const afterB = [el('a').paused, el('b').paused, detached.paused];
      await start(el('v'));
      const afterV = [el('a').paused, el('b').paused, el('v').paused, detached.paused];
      detached.pause();
      return { afterB, afterV };
    }, src);
    assert.deepEqual(s, { afterB: [true, false, false], afterV: [true, true, false, false] });
    await t.close();
  });
});

describe('outside addresses', () => {
  // [href, address handed to the link opener, or null when the click stays with the page]
  const LINKS = [
    ['https://example.com/a?b=1#c', 'https://example.com/a?b=1#c'],
    ['HTTP://EXAMPLE.COM/X', 'http://example.com/X'],
    ['//example.org/p', 'http://example.org/p'],
    ['http://localhost./x', 'http://localhost./x'],
    ['http://127.0.0.1:9/x', 'http://127.0.0.1:9/x'],
    ['http://localhost:9/x', null],
    ['https://api.localhost/x', null],
    ['http://app.localhost/y', null],
    ['/relative', null],
    ['mailto:a@example.com', null],
    ['ftp://example.com/f', null],
    ['http://[::1/', null],
  ];
  const LINK_PAGE = doc(`${LINKS.map(([h], i) => `<a id="l${i}" href="${esc(h)}">x</a>`).join('')}
    <a id="dl" download href="https://example.com/f.zip">d</a>
    <a id="nested" href="https://example.com/n"><span id="inner">n</span></a>
    <script>
      window.clicks = [];
      addEventListener('click', (e) => { clicks.push(e.defaultPrevented); e.preventDefault(); });
    </script>`);

  test('link clicks: outside http(s) addresses go to the link opener, the page still sees the click', async () => {
    const t = await tab({ '/': LINK_PAGE });
    const prevented = await t.page.evaluate((n) => {
      for (let i = 0; i < n; i++) document.getElementById(`l${i}`).click();
      document.getElementById('dl').click();
      document.getElementById('inner').click();
      return window.clicks;
    }, LINKS.length);
    const want = [...LINKS.map(([, to]) => to), null, 'https://example.com/n'];
    assert.deepEqual(prevented, want.map((to) => to !== null));
    assert.deepEqual(opened(await settled(t.calls)), want.filter((to) => to));
    await t.close();
  });

  test('a real click on an outside link leaves the window where it is', async () => {
    const t = await tab({ '/': doc('<a id="o" href="https://example.com/real">o</a>') });
    await t.page.click('#o');
    assert.deepEqual(opened(await settled(t.calls)), ['https://example.com/real']);
    assert.equal(t.page.url(), `${ORIGIN}/`);
    assert.deepEqual(t.requests.filter((r) => r.navigation).map((r) => r.url), [`${ORIGIN}/`]);
    await t.close();
  });

  test('window.open: outside addresses give null and the link opener, others the real window', async () => {
    const t = await tab({ '/': doc('') });
    const s = await t.page.evaluate(() => {
      const named = window.open('/local', 'named');
      const blank = window.open();
      const r = {
        outside: window.open('https://example.com/w', '_blank'),
        url: window.open(new URL('https://example.com/u')),
        named: named && named.name, blank: !!blank,
      };
      named.close();
      blank.close();
      return r;
    });
    assert.deepEqual(s, { outside: null, url: null, named: 'named', blank: true });
    assert.deepEqual(opened(await settled(t.calls)), ['https://example.com/w', 'https://example.com/u']);
    await t.close();
  });

  test('a failed or impossible opening stays silent', async () => {
    const page = doc(`<a id="o" href="https://example.com/x">o</a><script>
      window.unhandled = [];
      addEventListener('unhandledrejection', (e) => unhandled.push(String(e.reason)));
    </script>`);
    const refusing = await tab({ '/': page }, { answer: () => { throw 'verboten'; } });
    const bridgeless = await tab({ '/': page }, { bridge: false });
    for (const t of [refusing, bridgeless]) {
      const s = await t.page.evaluate(async () => {
        document.getElementById('o').click();
        const w = window.open('https://example.com/y');
        await new Promise((r) => setTimeout(r, 200));
        return { w, unhandled: window.unhandled };
      });
      assert.deepEqual(s, { w: null, unhandled: [] });
      assert.deepEqual(t.errors, []);
      assert.equal(t.page.url(), `${ORIGIN}/`);
    }
    assert.deepEqual(opened(refusing.calls), ['https://example.com/x', 'https://example.com/y']);
    await Promise.all([refusing.close(), bridgeless.close()]);
  });
});

// Evaluates each expression in the page as the arguments of one fetch and
// answers what came back: the relayed address, or "real " and the address that
// reached the network.
function fetchEach(page, exprs) {
  return page.evaluate(async (list) => {
    const out = [];
    for (const expr of list) {
      const r = await fetch(...new Function(`return [${expr}]`)());
      out.push(r.headers.get('x-relayed') ? await r.text() : `real ${(await r.json()).url}`);
    }
    return out;
  }, exprs);
}

const echo = (cmd, args) => ({ status: 200, headers: { 'x-relayed': '1' }, body: b64(args.url) });

describe('portal fetches', () => {
  // [fetch arguments, what comes back]
  const ADDRESSES = [
    ["'/api/x?a=1&b=2#frag'", `${PORTAL}/api/x?a=1&b=2`],
    ["'/api/'", `${PORTAL}/api/`],
    ["'/.netlify/functions/f?x=1'", `${PORTAL}/.netlify/functions/f?x=1`],
    ["'api/rel'", `${PORTAL}/api/rel`],
    ["'/api/a b?x=ä'", `${PORTAL}/api/a%20b?x=%C3%A4`],
    ["'/api/./y/../z'", `${PORTAL}/api/z`],
    ["location.origin + '/api/abs'", `${PORTAL}/api/abs`],
    ["new URL('/api/u?q', location.href)", `${PORTAL}/api/u?q`],
    ["new Request('/api/req?q#f')", `${PORTAL}/api/req?q`],
    ["'/api'", `real ${ORIGIN}/api`],
    ["'/api?x=1'", `real ${ORIGIN}/api?x=1`],
    ["'/API/x'", `real ${ORIGIN}/API/x`],
    ["'/apis/x'", `real ${ORIGIN}/apis/x`],
    ["'/x/api/y'", `real ${ORIGIN}/x/api/y`],
    ["'/.NETLIFY/x'", `real ${ORIGIN}/.NETLIFY/x`],
    ["'http://other.localhost/api/x'", 'real http://other.localhost/api/x'],
    [`'${PORTAL}/api/x'`, `real ${PORTAL}/api/x`],
    ["'http://app.localhost:8080/api/x'", 'real http://app.localhost:8080/api/x'],
  ];

  test('same-origin /api/ and /.netlify/ paths go to the relay with path and query only', async () => {
    const t = await tab({ '/': doc('') }, { answer: echo });
    assert.deepEqual(await fetchEach(t.page, ADDRESSES.map(([e]) => e)), ADDRESSES.map(([, want]) => want));
    assert.equal(relayed(t.calls).length, ADDRESSES.filter(([, w]) => !w.startsWith('real')).length);
    await t.close();
  });

  // [fetch arguments, the method, body and headers of the relay request]
  const REQUESTS = [
    ["'/api/m'", ['GET', null, {}]],
    ["'/api/m', { method: 'post', body: 'a=1' }", ['POST', 'a=1', {}]],
    ["'/api/m', { method: 'patch', body: '' }", ['PATCH', '', {}]],
    ["'/api/m', { method: 'POST', body: new URLSearchParams('a=1') }", ['POST', null, {}]],
    ["'/api/m', { method: 'POST', body: new Blob(['x']) }", ['POST', null, {}]],
    ["'/api/m', { method: 'POST', body: new Uint8Array([1, 2]) }", ['POST', null, {}]],
    ["'/api/m', { method: 'POST', body: new FormData() }", ['POST', null, {}]],
    ["'/api/m', { headers: { 'X-Foo': 'a', 'Content-Type': 'text/plain' } }",
      ['GET', null, { 'x-foo': 'a', 'content-type': 'text/plain' }]],
    ["'/api/m', { headers: new Headers([['X-A', '1'], ['x-a', '2']]) }", ['GET', null, { 'x-a': '1, 2' }]],
    ["'/api/m', { headers: [['Accept', 'application/json']] }", ['GET', null, { accept: 'application/json' }]],
    ["'/api/m', { method: 'POST', body: 'b', headers: { 'bad name': 'x', ok: 'y' } }", ['POST', 'b', {}]],
    ["new Request('/api/m', { method: 'PUT', headers: { 'X-R': '1' }, body: 'zz' })", ['PUT', null, {}]],
    ["new Request('/api/m', { method: 'PUT' }), { method: 'delete' }", ['DELETE', null, {}]],
    ["'/api/m', { method: 'POST', body: 'x', signal: AbortSignal.abort() }", ['POST', 'x', {}]],
  ];

  test('method, body and header rules of the relay request', async () => {
    const t = await tab({ '/': doc('') }, { answer: echo });
    await fetchEach(t.page, REQUESTS.map(([e]) => e));
    const sent = relayed(t.calls);
    assert.deepEqual(sent.map((c) => c.args), REQUESTS.map(([, [method, body, headers]]) =>
      ({ url: `${PORTAL}/api/m`, method, body, headers })));
    assert.equal(sent[0].json, `{"url":"${PORTAL}/api/m","method":"GET","body":null,"headers":{}}`);
    await t.close();
  });

  const BYTES = Buffer.from([...Array(256).keys(), ...Array.from({ length: 3 << 20 }, (_, i) => (i * 7919) >> 3)]);
  const RECORDS = {
    '/api/json': { status: 201, headers: { 'content-type': 'application/json', 'x-a': '1' }, body: b64('{"ok":true}') },
    '/api/bytes': { status: 200, headers: {}, body: BYTES.toString('base64') },
    '/api/utf8': { status: 200, headers: { 'content-type': 'text/plain; charset=utf-8' }, body: b64('Grüße ✓') },
    '/api/empty': { status: 200, headers: {}, body: '' },
    '/api/missing': { status: 404, headers: { 'x-b': '2' }, body: b64('nope') },
    '/api/204': { status: 204, headers: { 'x-c': '3' }, body: '' },
    '/api/205': { status: 205, headers: {}, body: '' },
    '/api/304': { status: 304, headers: { etag: '"e"' }, body: '' },
  };
  const portal = (cmd, args) => {
    const path = new URL(args.url).pathname;
    if (!RECORDS[path]) throw 'nicht erlaubt';
    return RECORDS[path];
  };

  test('relay records become real responses: status, headers, bytes; no body for 204, 205, 304', async () => {
    const t = await tab({ '/': doc('') }, { answer: portal });
    const s = await t.page.evaluate(async () => {
      const json = await fetch('/api/json');
      const bytes = new Uint8Array(await (await fetch('/api/bytes')).arrayBuffer());
      const hash = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
        .map((x) => x.toString(16).padStart(2, '0')).join('');
      const missing = await fetch('/api/missing');
      const bare = async (path) => {
        const r = await fetch(path);
        return [r.status, r.body === null, await r.text(), [...r.headers].flat().join('=')];
      };
      return {
        json: [json instanceof Response, json.status, json.ok, json.statusText, json.url, json.type,
          json.headers.get('x-a'), json.headers.get('content-type'), await json.json()],
        bytes: [bytes.length, [...bytes.subarray(0, 256)].every((x, i) => x === i), hash],
        utf8: await (await fetch('/api/utf8')).text(),
        empty: (await (await fetch('/api/empty')).arrayBuffer()).byteLength,
        missing: [missing.status, missing.ok, missing.headers.get('x-b'), await missing.text()],
        nullBody: [await bare('/api/204'), await bare('/api/205'), await bare('/api/304')],
      };
    });
    const { createHash } = await import('node:crypto');
    assert.deepEqual(s, {
      json: [true, 201, true, '', '', 'default', '1', 'application/json', { ok: true }],
      bytes: [BYTES.length, true, createHash('sha256').update(BYTES).digest('hex')],
      utf8: 'Grüße ✓',
      empty: 0,
      missing: [404, false, '2', 'nope'],
      nullBody: [[204, true, '', 'x-c=3'], [205, true, '', ''], [304, true, '', 'etag="e"']],
    });
    await t.close();
  });

  test('bodies decode the same in engines without a built-in Base64 decoder', async () => {
    const t = await tab({ '/': doc('') }, { answer: portal, before: 'delete Uint8Array.fromBase64;' });
    const s = await t.page.evaluate(async () => {
      const bytes = new Uint8Array(await (await fetch('/api/bytes')).arrayBuffer());
      const hash = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
        .map((x) => x.toString(16).padStart(2, '0')).join('');
      return [typeof Uint8Array.fromBase64, bytes.length, hash];
    });
    const { createHash } = await import('node:crypto');
    assert.deepEqual(s, ['undefined', BYTES.length, createHash('sha256').update(BYTES).digest('hex')]);
    await t.close();
  });

  test('a refused relay rejects the fetch with the command\'s text', async () => {
    const t = await tab({ '/': doc('') }, { answer: portal });
    const got = await t.page.evaluate(() => fetch('/api/elsewhere', { method: 'POST', body: 'x' })
      .then(() => 'resolved', (e) => [typeof e, e]));
    assert.deepEqual(got, ['string', 'nicht erlaubt']);
    await t.close();
  });

  test('without the bridge, and for every other fetch, the page\'s own fetch runs with the same arguments', async () => {
    const t = await tab({ '/': doc('') }, { bridge: false });
    const got = await t.page.evaluate(async () => {
      const r1 = await (await fetch('/api/x?y', { method: 'PUT', body: 'one' })).json();
      const r2 = await (await window.fetch.call(window, '/plain', { method: 'POST', body: 'two' })).json();
      return [r1, r2];
    });
    assert.deepEqual(got, [
      { real: true, method: 'PUT', url: `${ORIGIN}/api/x?y`, body: 'one' },
      { real: true, method: 'POST', url: `${ORIGIN}/plain`, body: 'two' },
    ]);
    assert.deepEqual(t.errors, []);
    await t.close();
  });
});

describe('once per document', () => {
  test('a second run in the same document changes nothing; a new document gets a fresh run', async () => {
    const t = await tab({
      '/': doc('<a id="o" href="https://example.com/o">o</a>'),
      '/next': doc(''),
    }, { scriptRuns: 2, answer: echo });
    const s = await t.page.evaluate(async () => {
      document.getElementById('o').click();
      window.open('https://example.com/w');
      await fetch('/api/once');
      return { styles: document.querySelectorAll('style').length, flag: window.__kestrinWin };
    });
    assert.deepEqual(s, { styles: 1, flag: 1 });
    await settled(t.calls);
    assert.deepEqual(t.calls.map((c) => c.cmd), ['link_open_url', 'link_open_url', 'hd_fetch']);
    await t.page.goto(`${ORIGIN}/next`);
    assert.equal(await t.page.evaluate(() => window.open('https://example.com/n')), null);
    assert.deepEqual(opened(await settled(t.calls)).slice(-1), ['https://example.com/n']);
    await t.close();
  });

  test('run after the document has loaded, the look applies at once', async () => {
    const t = await tab({ '/': doc('<span class="chip b" id="c">Webversion · 1.0</span><p id="p">im Browser</p>') },
      { scriptRuns: 0, answer: echo });
    await t.page.addScriptTag({ content: script });
    const s = await t.page.evaluate(async () => [document.getElementById('c').textContent,
      await (await fetch('/api/late')).text()]);
    assert.deepEqual(s, ['Linux · 1.0.0', `${PORTAL}/api/late`]);
    await t.close();
  });
});

describe('canvas apps', () => {
  test('a page that sets __kestrinCanvasApp keeps its look; the interceptions stay', async () => {
    const t = await tab({ '/': doc(`<div class="back" id="back">zurück</div>
      <span class="chip b" id="chip">Webversion · 1.0</span><p id="p">Läuft im Browser</p>
      <a class="fwl" id="logo" href="https://maker.example/">L</a><a id="o" href="https://example.com/o">o</a>`,
    '<script>window.__kestrinCanvasApp = 1</script>') }, { answer: echo });
    const s = await t.page.evaluate(async () => {
      document.getElementById('logo').click();
      document.getElementById('o').click();
      return {
        styles: document.querySelectorAll('style').length, back: getComputedStyle(document.getElementById('back')).display,
        texts: [document.getElementById('chip').textContent, document.getElementById('p').textContent],
        open: window.open('https://example.com/w'), fetched: await (await fetch('/api/c')).text(),
      };
    });
    assert.deepEqual(s, {
      styles: 0, back: 'block', texts: ['Webversion · 1.0', 'Läuft im Browser'], open: null,
      fetched: `${PORTAL}/api/c`,
    });
    assert.deepEqual(opened(await settled(t.calls)),
      ['https://maker.example/', 'https://example.com/o', 'https://example.com/w']);
    await t.close();
  });
});

// Desktop adaptation script: runs at document start in every main-frame document,
// before the page's own scripts. It keeps outside addresses out of the window,
// relays the page's portal calls through the host and gives web pages the
// desktop look. Kept ASCII-only (non-ASCII as \u escapes) so that no step of
// the build can change its text. CMake fills in the portal origin.
(() => {
  if (window.__kestrinWin) return;
  window.__kestrinWin = 1;

  const HD = '@PORTAL_ORIGIN@';
  const SITE = 'https://ferrowind.de/';

  const inv = (cmd, args) => {
    const bridge = window.__fwBridge;
    if (!bridge) throw new Error('no page bridge');
    return bridge.invoke(cmd, args);
  };

  const ext = (u) => {
    let a;
    try {
      a = new URL(u, location.href);
    } catch {
      return null;
    }
    return /^https?:$/.test(a.protocol) && !/(^|\.)localhost$/.test(a.hostname) ? a.href : null;
  };

  // Fire and forget: a failed opening must not surface in the page, not even
  // as an unhandled rejection.
  const openExt = (u) => {
    try {
      inv('link_open_url', { url: u }).catch(() => {});
    } catch {}
  };

  const keptOpen = window.open;
  window.open = function (...args) {
    const u = ext(args[0]);
    if (u) {
      openExt(u);
      return null;
    }
    return keptOpen.apply(this, args);
  };

  const inside = (target, selector) => {
    try {
      return target.closest(selector);
    } catch {
      return null;
    }
  };

  // Set once the desktop look handles logo clicks itself, so that a logo that is
  // an outside link opens the maker's site once, not twice.
  let logoClicks = false;

  document.addEventListener('click', (e) => {
    const a = inside(e.target, 'a[href]');
    if (!a || (logoClicks && inside(e.target, '.fwl'))) return;
    const u = ext(a.getAttribute('href'));
    if (u && !a.hasAttribute('download')) {
      e.preventDefault();
      openExt(u);
    }
  }, true);

  const PORTAL_PATH = /^\/(api|\.netlify)\//;
  // Statuses that a Response must not carry a body with.
  const NULL_BODY = [204, 205, 304];

  const headerObject = (init) => {
    const out = {};
    try {
      new Headers(init).forEach((v, k) => { out[k] = v; });
    } catch {}
    return out;
  };

  // One byte per decoded character; the engine's own decoder where it has one, since
  // portal bodies reach 64 MiB.
  const fromBase64 = (text) => {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const bin = atob(text);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    return bytes;
  };

  const toResponse = (rec) => {
    const bytes = fromBase64(rec.body);
    const body = NULL_BODY.includes(rec.status) ? null : bytes;
    return new Response(body, { status: rec.status, headers: rec.headers });
  };

  const keptFetch = window.fetch;
  window.fetch = function (input, init) {
    try {
      const raw = typeof input === 'string' ? input : input && input.url ? input.url : String(input);
      const a = new URL(raw, location.href);
      if (a.origin === location.origin && PORTAL_PATH.test(a.pathname)) {
        const opts = init || {};
        const method = String(opts.method || (input && input.method) || 'GET').toUpperCase();
        const body = typeof opts.body === 'string' ? opts.body : null;
        const headers = headerObject(opts.headers);
        return inv('hd_fetch', { url: HD + a.pathname + a.search, method, body, headers }).then(toResponse);
      }
    } catch {}
    return keptFetch.apply(this, arguments);
  };

  const STYLE = [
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
  ].join('\n');

  // The platform this program runs on, named where the web page names its edition.
  const PLATFORM = 'Linux';
  const EDITION = PLATFORM + ' \u00b7 1.0.0';

  // Web wording to desktop wording; each replacement works on the result of the one before.
  // A third entry is a text that every match holds; a text without it skips the pattern,
  // which for the sentence pattern would try every position of every text, the page's
  // script included.
  const REWRITES = [
    [/Version 1\.0(\.[01])?(?![.\d])/g, 'Version 1.0.0'],
    [/(Version [0-9.]+) \u00b7 (Web|Browser)\b/g, '$1 \u00b7 ' + PLATFORM],
    [/Webversion[.:]\s*/g, ''],
    [/ Die Mac-App [^.]*\./g, ''],
    [/in (diesem|deinem) Browser/g, 'auf diesem PC'],
    [/ im Browser/g, ' in der App'],
    [/ \(Internet oder Browser blockiert die Anfrage\)/g, ' (bitte Internet pr\u00fcfen)'],
    [/ und Chrome oder Safari nutzen/g, ''],
    // A list of the desktop editions (the one made above included) names this one alone.
    [/\u00b7 (Windows|Linux) \u00b7 macOS/g, '\u00b7 ' + PLATFORM],
    [/\u00b7 macOS \u00b7 (Windows|Linux)/g, '\u00b7 ' + PLATFORM],
    [/^(\s*)(Web|Browser|macOS) \u00b7 (\d+\.\d+(\.\d+)?)(\s*)$/, '$1' + EDITION + '$5'],
    [/Browser-Version/g, PLATFORM + '-Version'],
    [/\s*[^.!?\n]*Mac-App[^.!?\n]*[.!?]/g, '', 'Mac-App'],
    // Dragging out needs no particular browser here, and the programs the web page
    // names are another desktop's.
    [/in Chrome direkt in Final Cut oder in den Finder ziehen/g,
      'direkt in den Dateimanager oder ein Schnittprogramm ziehen'],
  ];

  const rewrite = (s, [re, to, needle]) => (needle && !s.includes(needle) ? s : s.replace(re, to));

  // Writes a text node only when it changed, so untouched texts stay untouched.
  const fix = (n) => {
    const walk = document.createTreeWalker(n, NodeFilter.SHOW_TEXT);
    for (let t = walk.nextNode(); t; t = walk.nextNode()) {
      const v = REWRITES.reduce(rewrite, t.nodeValue);
      if (v !== t.nodeValue) t.nodeValue = v;
    }
  };

  const important = (el, decls) => {
    for (const [k, v] of decls) el.style.setProperty(k, v, 'important');
  };

  const UNFRAME = [['border-radius', '0'], ['box-shadow', 'none'], ['max-width', 'none'], ['width', '100%'], ['margin', '0']];

  const framed = (el) => {
    const cs = getComputedStyle(el);
    return (parseFloat(cs.borderTopLeftRadius) > 0 || cs.boxShadow !== 'none') && el.offsetWidth > 500;
  };

  // Finds the web layout's window dots by their red and takes away the dots
  // and the rounded, shadowed frame around them.
  const chrome = () => {
    try {
      const body = document.body;
      const dots = [...body.querySelectorAll('*')].filter(
        (el) => getComputedStyle(el).backgroundColor === 'rgb(255, 95, 87)' && el.offsetWidth <= 16);
      for (const dot of dots) {
        const p = dot.parentElement;
        if (p && p.children.length <= 4) p.style.setProperty('display', 'none', 'important');
        for (let el = dot; el && el !== body; el = el.parentElement) {
          if (framed(el)) important(el, UNFRAME);
        }
      }
      important(body, [['padding', '0'], ['margin', '0']]);
    } catch {}
  };

  const wordLogo = (img) => {
    if (inside(img, '.fwl,.f,footer')) return false;
    const r = img.getBoundingClientRect();
    if (!(r.height > 0 && r.top < 140)) return false;
    const src = img.getAttribute('src') || '';
    return src.includes('logo-word-white') || (src.startsWith('data:image') && r.width / r.height > 3.5);
  };

  const logoSpin = () => {
    if (document.querySelector('.fwl')) return;
    const word = [...document.images].find(wordLogo);
    if (!word) return;
    const h = word.getBoundingClientRect().height || 14;  // the rendered height, fractions kept
    const src = word.getAttribute('src');
    const wrap = document.createElement('span');
    wrap.className = 'fwl';
    const flip = document.createElement('span');
    flip.className = 'flip';
    wrap.appendChild(flip);
    const mark = document.createElement('img');
    mark.className = 'face mark';
    mark.alt = '';
    mark.style.height = h * 0.72 + 'px';
    mark.src = src.includes('logo-word-white')
      ? src.replace('logo-word-white', 'logo-mark-white')
      : '/assets/logo-mark-white.png';
    word.replaceWith(wrap);
    word.classList.add('face', 'word');
    word.style.height = h + 'px';
    flip.append(word, mark);
    wrap.addEventListener('pointerenter', () => {
      wrap.classList.remove('fw-unspin');
      wrap.classList.add('fw-spin');
    });
    wrap.addEventListener('pointerleave', () => {
      if (!wrap.classList.contains('fw-spin')) return;
      wrap.classList.remove('fw-spin');
      void wrap.offsetWidth; // restarts the animation
      wrap.classList.add('fw-unspin');
    });
  };

  const desktop = () => {
    const style = document.createElement('style');
    style.textContent = STYLE;
    document.head.appendChild(style);

    document.querySelectorAll('.chip.b').forEach((chip) => {
      if (chip.textContent.includes('Webversion')) chip.textContent = EDITION;
    });

    fix(document.body);
    new MutationObserver((records) => {
      for (const rec of records) {
        for (const n of rec.addedNodes) {
          if (n.nodeType === Node.ELEMENT_NODE) fix(n);
          else if (n.nodeType === Node.TEXT_NODE && n.parentNode) fix(n.parentNode);
        }
      }
    }).observe(document.body, { childList: true, subtree: true });

    chrome();
    setTimeout(chrome, 600);

    logoClicks = true;
    document.addEventListener('click', (e) => {
      if (!inside(e.target, '.fwl')) return;
      e.preventDefault();
      e.stopPropagation();
      openExt(SITE);
    }, true);

    document.addEventListener('play', (e) => {
      const t = e.target;
      if (t.tagName !== 'AUDIO' && t.tagName !== 'VIDEO') return;
      document.querySelectorAll('audio,video').forEach((m) => {
        if (m !== t && !m.paused) m.pause();
      });
    }, true);

    logoSpin();
    setTimeout(logoSpin, 800);
    setTimeout(logoSpin, 2500);
    document.addEventListener('click', () => setTimeout(logoSpin, 300));
  };

  const look = () => {
    if (!window.__kestrinCanvasApp) desktop();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', look);
  else look();
})();

// Zoom indicator: shows the page's zoom level for a moment whenever it changes
// (Ctrl + wheel, Ctrl + plus or minus). Only for mouse users on wide windows; the
// decision is made once, when the script runs.
(() => {
  if (!matchMedia('(pointer:fine)').matches || innerWidth <= 900) return;

  const LEVELS = [25, 33, 50, 63, 67, 75, 80, 85, 90, 100, 110, 115, 125, 150, 175, 200, 250, 300, 400, 500];
  const SHOW_MS = 1800;
  const STYLE = `
.fw-zoomhud{position:fixed;top:calc(env(safe-area-inset-top, 0px) + 14px);right:16px;z-index:100000;
  display:flex;align-items:center;gap:8px;padding:7px 12px 7px 10px;border-radius:999px;
  background:rgba(24,24,24,.78);-webkit-backdrop-filter:saturate(180%) blur(16px);backdrop-filter:saturate(180%) blur(16px);
  border:1px solid rgba(255,255,255,.12);color:#fff;font:11px/1.2 "Benzin","Helvetica Neue",Helvetica,Arial,sans-serif;
  letter-spacing:.08em;pointer-events:none;opacity:0;transform:translateY(-6px);
  transition:opacity .3s cubic-bezier(.22,.61,.36,1),transform .3s cubic-bezier(.22,.61,.36,1)}
.fw-zoomhud.on{opacity:1;transform:none}
.fw-zoomhud i{width:6px;height:6px;border-radius:50%;background:#8567ab}
.fw-zoomhud small{font:10px -apple-system,BlinkMacSystemFont,"Helvetica Neue",Arial,sans-serif;letter-spacing:.02em;
  color:rgba(255,255,255,.55);text-transform:none}
@media print{.fw-zoomhud{display:none}}`;

  // Outer width over inner width is the zoom factor; 100 keeps both of its midpoints,
  // elsewhere a midpoint goes to the lower level.
  function snapLevel(ratio) {
    let best = 100;
    for (const l of LEVELS) if (Math.abs(ratio - l) < Math.abs(ratio - best)) best = l;
    return best;
  }

  function wordFor(level) {
    if (level === 100) return 'Standard';
    return level < 100 ? 'kleiner' : 'größer';
  }

  function setUp() {
    if (document.querySelector('.fw-zoomhud')) return;
    const style = document.createElement('style');
    style.textContent = STYLE;
    document.head.append(style);
    const hud = document.createElement('div');
    hud.id = hud.className = 'fw-zoomhud';
    hud.setAttribute('aria-live', 'polite');
    const [dot, level, word] = ['i', 'span', 'small'].map((t) => document.createElement(t));
    hud.append(dot, level, word);
    document.body.append(hud);
    try {
      const z = parseFloat(getComputedStyle(document.documentElement).zoom);
      if (z > 0 && z !== 1) hud.style.zoom = String(1 / z);
    } catch { /* the indicator keeps its normal size */ }

    const current = (shown) => {
      const ratio = (outerWidth / innerWidth) * 100;
      return Number.isFinite(ratio) && ratio > 0 ? snapLevel(ratio) : shown;
    };
    let shown = current(100);
    let timer = 0;
    addEventListener('resize', () => {
      const now = current(shown);
      if (now === shown) return;
      shown = now;
      level.textContent = `${now} %`;
      word.textContent = wordFor(now);
      hud.classList.add('on');
      clearTimeout(timer);
      timer = setTimeout(() => hud.classList.remove('on'), SHOW_MS);
    });
  }

  if (document.body) setUp();
  else document.addEventListener('DOMContentLoaded', setUp);
})();

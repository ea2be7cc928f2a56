// The surfaces that a backdrop blur sets off from what lies behind them: their
// backgrounds as styled, and the zoom indicator as drawn over the edition chip with
// its own dot and texts hidden, so that only what shows through is left. The text
// before this one sets SHOT, where the capture goes.
const ask = (m) => window.webkit.messageHandlers.probe.postMessage(m);
const dialog = modal(document.createElement('div'), () => {});
const background = (selector) => getComputedStyle(document.querySelector(selector)).backgroundColor;
const seen = { zoomIndicator: background('.fw-zoomhud'), dialogBackdrop: background('.cmodal') };
dialog.close();

const hud = document.querySelector('.fw-zoomhud');
hud.children[1].textContent = '110 %';  // the size it has while it shows a level
for (const part of hud.children) part.style.visibility = 'hidden';
hud.classList.add('on');
await new Promise((ok) => setTimeout(ok, 600));  // past its fade-in
seen.captured = await ask({ capture: SHOT });
const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
seen.hud = box(hud);
seen.chip = box(document.getElementById('edition'));
return seen;

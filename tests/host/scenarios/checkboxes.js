// Checkboxes as the studio's labels hold them, one unticked and one ticked, on a card,
// captured as drawn. The text before this one sets SHOT, where the capture goes.
// Answers whether it was captured and each box [left, top, right, bottom].
const ask = (m) => window.webkit.messageHandlers.probe.postMessage(m);
await ask({ wheel: [innerWidth / 2, -12, 0] });  // the pointer off the page: nothing hovered
const card = document.createElement('div');
card.className = 'card';
card.style.cssText = 'position:fixed;left:40px;top:80px;z-index:9;display:flex;gap:24px;padding:20px';
card.innerHTML = '<label class="chk"><input type="checkbox" id="off"> Aus</label>'
  + '<label class="chk"><input type="checkbox" id="on" checked> An</label>';
document.body.append(card);
await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
await new Promise((ok) => setTimeout(ok, 300));
const box = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
return { captured: await ask({ capture: SHOT }), off: box('off'), on: box('on') };

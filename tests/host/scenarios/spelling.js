// A word typed into the studio's text area with real keys, then a space, as a user
// ends a word, and the text area captured as drawn. The text before this one sets WORD
// and SHOT, where the capture goes. Answers whether it was captured, the text area's
// box [left, top, right, bottom] and its text.
const ask = (m) => window.webkit.messageHandlers.probe.postMessage(m);
await ask({ wheel: [innerWidth / 2, -12, 0] });  // the pointer off the page: nothing hovered
const txt = document.getElementById('txt');
txt.value = '';
txt.focus();
await new Promise((ok) => setTimeout(ok, 200));
for (const ch of WORD) await ask({ keys: [ch] });
await ask({ keys: ['space'] });
await new Promise((ok) => setTimeout(ok, 800));  // the engine checks the word once it is ended
const r = txt.getBoundingClientRect();
return { captured: await ask({ capture: SHOT }), box: [r.left, r.top, r.right, r.bottom], text: txt.value };

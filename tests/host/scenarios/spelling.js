// A word typed into the studio's text area with real keys, then a space, as a user
// ends a word, and the text area captured as drawn. The text before this one sets WORD
// and SHOT, where the capture goes. Answers whether it was captured, the text area's
// box [left, top, right, bottom] and its text.
const ask = (m) => window.webkit.messageHandlers.probe.postMessage(m);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
await ask({ wheel: [innerWidth / 2, -12, 0] });  // the pointer off the page: nothing hovered
const txt = document.getElementById('txt');
const box = () => {
  const r = txt.getBoundingClientRect();
  return [r.left, r.top, r.right, r.bottom];
};
const marked = async () => (await ask({ misspellingRed: box() })) > 0;
// Whether the mark shows within `ms`: the engine checks a word once it is ended, in its
// own time, and only from a while after the studio loaded.
const markedWithin = async (ms) => {
  for (const end = performance.now() + ms; performance.now() < end; await sleep(50)) if (await marked()) return true;
  return false;
};
const type = async (word) => {
  txt.value = '';
  txt.focus();
  await sleep(200);
  for (const ch of word) await ask({ keys: [ch] });
  await ask({ keys: ['space'] });
};
// A word the engine surely marks, first: once it shows, the checker is at work and any
// mark of WORD follows its space at once.
await type('Wettrbericht');
if (!(await markedWithin(20000))) throw new Error('the engine never marked a misspelt word');
await type(WORD);
await markedWithin(3000);
return { captured: await ask({ capture: SHOT }), box: box(), text: txt.value };

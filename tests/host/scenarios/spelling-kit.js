// What the spelling scenarios share, once the studio shows: the text area, where a word
// of its first line lies in view pixels, whether the engine's mark shows under one, real
// keys typing into it, and the window's context menu on screen, as a right click shows it.
await until('the studio', () => !document.getElementById('app').hidden);
const txt = document.getElementById('txt');
const box = txt.getBoundingClientRect();
const style = getComputedStyle(txt);
const measure = document.createElement('canvas').getContext('2d');
measure.font = style.font;
// Where the first line's text `before` ends, and the middle of that line, in view pixels.
const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
const x = (before) => left + measure.measureText(before).width;
const y = box.top + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop) + parseFloat(style.fontSize) * 0.6;
const middleOf = (before, word) => [(x(before) + x(before + word)) / 2, y];
const marked = async (before, word) => (await probe({ misspellingRed: [x(before), box.top, x(before + word), box.bottom] })) > 0;
const type = async (text) => {
  txt.value = '';
  txt.focus();
  for (const ch of text) await probe({ keys: [ch === ' ' ? 'space' : ch] });
  await until('the keys to arrive', () => txt.value === text);  // the engine takes them in its own time
};
const selection = () => [txt.selectionStart, txt.selectionEnd];
const shown = () => menus({ contextMenu: true });
const closed = () => until('the menu to close', async () => (await shown()) === null);
// The menu a real right click at `at` shows, and the selection while it shows; it stays open.
const menuAt = async (at) => {
  await menus({ rightClick: at });
  return { items: await until('the menu on screen', shown, 20000), selection: selection() };
};

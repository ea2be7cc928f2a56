// Right-clicks in the studio's text area with the window's context menu on screen, as a
// user meets it: on a word spelt right, on empty space, and on a misspelt word, whose
// item ITEM (its label as shown) is then chosen. The text before this one sets ITEM.
// Answers each menu's items and the text area's selection while it showed; after the
// choice, the text, the selection, whether the word's mark went, and whether the word
// is marked when typed again before another misspelt word that is.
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
const menuClosed = async (at) => {
  const seen = await menuAt(at);
  await probe({ keys: ['Escape'] });
  await closed();
  return seen;
};

await menus({ showContextMenus: true });
try {
  const WORD = 'Wettrbericht';
  await type(WORD + ' gut ');
  await until('the mark under the misspelt word', () => marked('', WORD), 20000);
  const seen = {
    rightWord: await menuClosed(middleOf(WORD + ' ', 'gut')),
    emptySpace: await menuClosed([x(WORD + ' gut ') + 200, box.bottom - 16]),
    misspelt: await menuAt(middleOf('', WORD)),
  };
  seen.chosen = await menus({ contextMenuItem: ITEM });
  await closed();
  seen.markGone = await until('the mark to go', async () => !(await marked('', WORD)), 5000).then(() => true, () => false);
  seen.after = { text: txt.value, selection: selection() };
  // Typed again, then a word the engine surely marks: once its mark shows, any mark of the
  // first word shows too.
  await type(WORD + ' Baumm ');
  await until('the mark under the second word', () => marked(WORD + ' ', 'Baumm'), 20000);
  seen.markedAgain = await marked('', WORD);
  return seen;
} finally {
  if (await shown()) await probe({ keys: ['Escape'] });
}

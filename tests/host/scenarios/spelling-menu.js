// Right-clicks in the studio's text area with the window's context menu on screen, as a
// user meets it: on a word spelt right, on empty space, and on a misspelt word, whose
// item ITEM (its label as shown) is then chosen. The spelling kit and a text that sets
// ITEM go before this one.
// Answers each menu's items and the text area's selection while it showed; after the
// choice, the text, the selection, whether the word's mark went, and whether the word
// is marked when typed again before another misspelt word that is.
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

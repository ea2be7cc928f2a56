// A misspelt word typed into the studio's text area with real keys and replaced by the
// first suggestion chosen from the window's context menu on screen; then Ctrl+Z and
// Ctrl+Shift+Z pressed. The spelling kit goes before this one. Answers the suggestion,
// and the text after the choice and after each key.
await menus({ showContextMenus: true });
try {
  const WORD = 'Wettrbericht';
  await type(WORD + ' gut ');
  await until('the mark under the misspelt word', () => marked('', WORD), 20000);
  const { items } = await menuAt(middleOf('', WORD));
  const suggestion = items[0].label;
  await menus({ contextMenuItem: suggestion });
  await closed();
  await until('the suggestion in the text', () => txt.value !== WORD + ' gut ');
  const seen = { suggestion, chosen: txt.value };
  // The text once the key changed it, or as it is 5 s later.
  const after = async (keys) => {
    const was = txt.value;
    await probe({ keys });
    await until('the key to change the text', () => txt.value !== was, 5000).catch(() => {});
    return txt.value;
  };
  seen.undone = await after(['Control_L', 'z']);
  seen.redone = await after(['Control_L', 'Shift_L', 'z']);
  return seen;
} finally {
  if (await shown()) await probe({ keys: ['Escape'] });
}

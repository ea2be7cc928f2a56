// Right-clicks on the studio as a user makes them: each answers what the window's
// context menu offers there (null for none), and the labels of those in the text area,
// on a misspelt word and on a link; and whether GTK's menus are dark.
await until('the studio', () => !document.getElementById('app').hidden);
await sleep(300);
const rightClick = async (el, select, at = middle(el)) => {
  if (select) {
    const range = document.createRange();
    range.selectNodeContents(select);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  }
  const before = (await menus({ contextMenus: true })).length;
  await probe({ keys: ['Escape'] });  // nothing of the last one stays open
  await menus({ rightClick: at });
  const all = await until('the engine to ask for a menu', async () => {
    const m = await menus({ contextMenus: true });
    return m.length > before && m;
  });
  getSelection().removeAllRanges();
  return all[all.length - 1];
};
const lastLabels = async () => (await menus({ contextLabels: true })).at(-1);
const txt = document.getElementById('txt');
txt.value = 'Hallo Welt, hier spricht das Studio.';
const seen = {
  empty: await rightClick(document.querySelector('.side .grow')),
  selection: await rightClick(document.querySelector('#v-tts .sub'), document.querySelector('#v-tts .sub')),
  textArea: await rightClick(txt),
  textAreaLabels: await lastLabels(),
  logo: await rightClick(document.querySelector('#logo')),
  image: await rightClick(document.querySelector('.f img')),
};
// A misspelt word typed with real keys, right-clicked where it stands.
txt.value = '';
txt.focus();
for (const ch of 'Wettrbericht') await probe({ keys: [ch] });
await probe({ keys: ['space'] });
// The engine checks the word once it is ended, in its own time, which under load may be
// long: its mark first, then the menu.
const box = txt.getBoundingClientRect();
await until('the mark under the misspelt word',
            async () => (await probe({ misspellingRed: [box.left, box.top, box.right, box.bottom] })) > 0, 20000);
const onWord = [box.left + 16 + 20, box.top + 14 + 10];
seen.misspelt = await until('suggestions for the misspelt word', async () => {
  const menu = await rightClick(txt, null, onWord);
  return menu && menu.includes('spelling-guess') && menu;
}, 20000);
seen.misspeltLabels = await lastLabels();
document.querySelector('.nav[data-v=keys]').click();
(await until('the add button', () => document.querySelector('#keys .plus'))).click();
seen.link = await rightClick(await until('the key link', () => document.querySelector('#keys .kh a')));
seen.linkLabels = await lastLabels();
seen.darkTheme = await menus({ darkTheme: true });
return seen;

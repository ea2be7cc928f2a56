// The key form's platform select on the setup screen: its list opened with a real click,
// chosen from with the pointer and the keys; then a select of labels that look like markup.
await until('the key form', () => document.querySelector('select.kp'));
await sleep(300);
const sel = document.querySelector('select.kp');

let changes = 0;
sel.addEventListener('change', () => changes++);
const open = async (el) => {
  await probe({ click: middle(el) });
  return until('the open list', () => menus({ optionList: true }));
};
const closed = () => until('the list to close', async () => (await menus({ optionList: true })) === null);
const press = async (...keys) => {
  for (const k of keys) await probe({ keys: [k] });
  await closed();
};

const list = await open(sel);
const rect = sel.getBoundingClientRect();
const placed = { select: [rect.left, rect.bottom, rect.width], list: list.at };
const openAi = list.rows.findIndex((r) => r.label.startsWith('OpenAI'));
await menus({ optionRow: openAi });
await closed();
const byPointer = { value: sel.value, changes, placeholder: document.querySelector('input.kk').placeholder };

await open(sel);
await press('Down', 'Return');
const byKeys = { value: sel.value, changes };
await open(sel);
await press('Down', 'Escape');
const escaped = { value: sel.value, changes };
await open(sel);
await press('p', 'Return');
const typed = { value: sel.value, changes };
sel.focus();
await probe({ keys: ['space'] });
const fromKeys = await until('the list opened with the keys', () => menus({ optionList: true }));
await press('Up', 'Return');
const openedByKeys = { value: sel.value, current: fromKeys.rows.findIndex((r) => r.current), changes };

// Zoomed in, the list stays under the select and its text grows with the page's.
await probe({ keys: ['Control_L', 'plus'] });
await probe({ keys: ['Control_L', 'plus'] });
const zoom = await until('the page zoomed twice', () => outerWidth / innerWidth > 1.2 && outerWidth / innerWidth);
const [mx, my] = middle(sel);
await probe({ click: [mx * zoom, my * zoom] });
const zoomedList = await until('the zoomed list', () => menus({ optionList: true }));
await press('Escape');
const zr = sel.getBoundingClientRect();
const zoomed = { zoom, select: [zr.left * zoom, zr.bottom * zoom], list: zoomedList.at,
                 rowHeight: [list.rowHeight, zoomedList.rowHeight] };
await probe({ keys: ['Control_L', '0'] });
await until('the page at its own size', () => Math.abs(outerWidth / innerWidth - 1) < 0.01);

// Labels are text, whatever characters they hold, markup among them; a disabled entry
// cannot be chosen.
const odd = document.createElement('select');
const group = document.createElement('optgroup');
group.label = '<b>Fett</b> &amp; mehr';
for (const [text, disabled] of [['A &amp; B', false], ['a < b && c', false], ['<i>aus</i>', true]]) {
  const option = new Option(text);
  option.disabled = disabled;
  group.append(option);
}
odd.append(group, new Option('Ende', 'Ende', true, true));
sel.after(odd);
const oddRows = (await open(odd)).rows;
await press('Escape');
odd.remove();

return { rows: list.rows, surface: list.surface, placed, byPointer, byKeys, escaped, typed, openedByKeys, zoomed, oddRows };

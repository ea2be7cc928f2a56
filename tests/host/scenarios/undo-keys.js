// The undo keys in the studio, pressed as a user does. In each field ("txt" the speech
// text area, "seed" the seed input, "note" editable content this script adds) "xyz" is
// typed, then Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z and Ctrl+Y pressed. Then a Ctrl+Z that must
// do nothing to the text area's latest edit: pressed in another field, on a button
// clicked while the note had the caret, on the page, and one the page keeps for itself.
// Answers the field's text after each key; for each Ctrl+Z that must do nothing, the
// steps the engine took ("historyRedo txt") up to a Ctrl+Y in the text area that follows
// it, and the fields' texts after.
await until('the studio', () => !document.getElementById('app').hidden);
document.getElementById('setDet').open = true;  // the seed input sits in the voice settings
const add = (tag, id, css) => {
  const el = document.createElement(tag);
  el.id = id;
  el.style.cssText = 'position:fixed;z-index:9;' + css;
  document.body.append(el);
  return el;
};
const note = add('div', 'note', 'left:40px;top:80px;width:300px;min-height:2em;background:#fff;color:#000');
note.contentEditable = 'true';
const plain = add('button', 'plain', 'left:360px;top:80px');
plain.textContent = 'Nichts';
const field = (id) => document.getElementById(id);
const text = (id) => (field(id).isContentEditable ? field(id).textContent : field(id).value);
const texts = () => ({ txt: text('txt'), seed: text('seed'), note: text('note') });
const UNDO = ['Control_L', 'z'], REDO = ['Control_L', 'Shift_L', 'z'], REDO_Y = ['Control_L', 'y'];

// Every step the engine takes back or again, in order.
const steps = [];
addEventListener('input', (e) => { if (e.inputType.startsWith('history')) steps.push(e.inputType + ' ' + e.target.id); }, true);
let keydowns = 0;
addEventListener('keydown', () => ++keydowns, true);

const type = async (id, keys, ends) => {
  field(id).focus();
  for (const key of keys) await probe({ keys: [key] });
  await until('the keys to arrive', () => text(id).endsWith(ends));
};
// The keys pressed; the field's text once the engine took a step, or null.
const stepped = async (keys, id) => {
  const before = steps.length;
  await probe({ keys });
  return (await until('a step', () => steps.length > before, 5000).then(() => true, () => false)) ? text(id) : null;
};
// The keys pressed, once the window has had them back from the page: the page saw them
// go down, and a round trip to the window comes after whatever the window sent for them.
const pressedAndBack = async (keys) => {
  const before = keydowns;
  await probe({ keys });
  await until('the keys to reach the page', () => keydowns >= before + keys.length);
  await probe({ keys: [] });
};
// In the text area "ab" and then "cd" (moving the caret ends the first step), and "cd"
// taken back; then `press` presses a Ctrl+Z that must do nothing, and Ctrl+Y follows in
// the text area. Had that Ctrl+Z taken back "ab", the Ctrl+Y brings back "ab", not "cd".
const nothingFrom = async (press) => {
  field('txt').value = '';
  await type('txt', ['a', 'b', 'Left', 'Right', 'c', 'd'], 'abcd');
  await stepped(UNDO, 'txt');
  const before = steps.length;
  await press();
  field('txt').focus();
  await probe({ keys: REDO_Y });
  const redone = () => steps.slice(before).some((s) => s.startsWith('historyRedo'));
  await until('the redo', redone, 5000).catch(() => {});
  return { steps: steps.slice(before), texts: texts() };
};

const seen = { typed: {} };
for (const id of ['txt', 'seed', 'note']) {
  await type(id, ['x', 'y', 'z'], 'xyz');
  seen.typed[id] = [];
  for (const keys of [UNDO, REDO, UNDO, REDO_Y]) seen.typed[id].push(await stepped(keys, id));
}
seen.anotherField = await nothingFrom(async () => {
  field('seed').focus();
  await pressedAndBack(UNDO);
});
// A click on a button leaves the caret of editable content where it was.
seen.button = await nothingFrom(async () => {
  note.focus();
  await probe({ click: middle(plain) });
  await until('the button to take the focus', () => document.activeElement === plain);
  await pressedAndBack(UNDO);
});
seen.page = await nothingFrom(async () => {
  document.activeElement.blur();
  await pressedAndBack(UNDO);
});
seen.keptByThePage = await nothingFrom(async () => {
  const keep = (e) => {
    if (!e.ctrlKey || e.key !== 'z') return;
    e.preventDefault();
    field('txt').removeEventListener('keydown', keep);
  };
  field('txt').addEventListener('keydown', keep);
  await pressedAndBack(UNDO);
});
return seen;

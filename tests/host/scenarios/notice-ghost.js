// Saves from result rows as a user makes them, the window captured before each turn and
// as the notice's lines change and go. The text before this one sets SHOTS, the folder the
// captures go to. Three turns, each captured first as 'before-<turn>':
//   three: the first three rows saved one after another at a user's pace, the pointer
//     away: 'three' once all are saved, 'gone' once every line has gone by itself;
//   held: the same, the pointer resting on the bottom line while the upper ones go:
//     'held' with that line alone, 'closed' once its close button took it away;
//   saving: one save held in progress, 'saving', then let go, 'saved', and 'ended' once
//     its line went.
// First of all the still window is captured three times ('still0' .. 'still2'), so that
// whatever animates by itself can be told apart. Answers each capture's name with the box
// around the lines it shows (null for none) and how far the lines' drawing reached at most
// ([left, top, right, bottom], view pixels).
const paint = (m) => window.webkit.messageHandlers.paint.postMessage(m);
const awayFromEverything = () => ask({ wheel: [innerWidth / 2, -12, 0] });
// The page's scroll bar shows and fades as the pointer crosses the page; it has nothing to
// do with the notice and is left out.
document.documentElement.style.scrollbarWidth = 'none';

let drawn = null;
async function area() {
  const now = await paint({ noticeArea: true }), d = now.drawn;
  if (d) drawn = drawn ? [Math.min(drawn[0], d[0]), Math.min(drawn[1], d[1]), Math.max(drawn[2], d[2]),
                          Math.max(drawn[3], d[3])] : d;
  return now;
}
const shots = [];
async function capture(name) {
  await paint({ frame: true });  // every change so far is on screen
  const { box } = await area();
  if (!(await ask({ capture: SHOTS + '/' + name + '.png' }))) throw new Error('no capture ' + name);
  shots.push({ name, box });
}
async function linesUntil(what, test, ms = 20000) {
  const end = performance.now() + ms;
  for (;;) {
    await area();
    const now = await ask({ notice: true });
    if (test(now)) return now;
    if (performance.now() > end) throw new Error('timed out waiting for ' + what + ': ' + JSON.stringify(now));
    await sleep(20);
  }
}
const allSaved = (count) => (now) => now.length === count && now.every((l) => !l.running);

// Seven rows; the top two have names too long for a line, the third a short one, so that
// the notice narrows as well as shortens as their lines go.
const pcm = new Int16Array(8000).map((_, i) => Math.round(8000 * Math.sin(i * i / 4000)));
for (const text of ['Vier', 'Drei', 'Zwei', 'Kurz und gut', 'Eins', 'Ein mittellanger Satz hier',
                    'Ein recht langer Satz ganz oben in der Liste'])
  await addResult({ blob: wavFromPCM(pcm, 16000, 1) }, text, 'Erzähler', 'Testmodell');
const rows = [...$('res').querySelectorAll('.item')];
async function save(row, lines) {
  const r = row.querySelector('.dl .btn').getBoundingClientRect();
  await ask({ click: [r.left + r.width / 2, r.top + r.height / 2] });
  await linesUntil('line ' + lines, (now) => now.length === lines);
}
async function saveThree() {
  for (const [i, row] of rows.slice(0, 3).entries()) {
    await save(row, i + 1);
    await sleep(400);  // a user's pace, so that the lines end and go one by one
  }
  await awayFromEverything();
  await linesUntil('the saves to end', allSaved(3));
}

await awayFromEverything();
// The corner the notice will cover has settled once the rows are drawn.
if (!(await paint({ steady: [innerWidth - 960, innerHeight - 240, innerWidth, innerHeight] })))
  throw new Error('the bottom right corner never held still');
for (const n of [0, 1, 2]) await capture('still' + n);

await capture('before-three');
await saveThree();
await capture('three');
await linesUntil('every line to go', (now) => now.length === 0);
await capture('gone');

await capture('before-held');
await saveThree();
const [open] = (await ask({ notice: true }))[2].buttons;
await ask({ wheel: [open.x - 150, open.y, 0] });  // on the bottom line's words, left of its buttons
await linesUntil('the upper lines to go', (now) => now.length === 1);
await capture('held');
const close = (await ask({ notice: true }))[0].buttons.find((b) => b.label === '\u00D7');
await ask({ click: [close.x, close.y] });
await awayFromEverything();
await linesUntil('the line to close', (now) => now.length === 0);
await capture('closed');

await capture('before-saving');
await paint({ holdSaves: true });
await save(rows[0], 1);
await awayFromEverything();
await linesUntil('the save to be held', (now) => now.length === 1 && now[0].running);
await capture('saving');
await paint({ holdSaves: false });
await linesUntil('the save to end', allSaved(1));
await capture('saved');
await linesUntil('its line to go', (now) => now.length === 0);
await capture('ended');
return { shots, drawn };

// The voice tools against the loopback fakes, played through real clicks: a recording
// made in the page, dropped as a drag-and-drop event, measured by the engine's media
// element and converted; a design run whose proposal is played and saved; a voice
// cloned from two dropped recordings. Answers what the page showed.
async function confirmDialog() {
  const yes = await until('the cost dialog', () => document.querySelector('.cmodal .cyes'));
  const what = document.querySelector('.cmodal .cwhat').textContent;
  await click(yes);
  return what;
}
const ended = (line, button) => !$(button).disabled && /✓|err/.test($(line).textContent + ' ' + $(line).className);
const silentWav = (name, secs) => new File([wavFromPCM(new ArrayBuffer(secs * 16000), 8000, 1)], name, { type: 'audio/wav' });
// A drop as the page receives one, with files the engine's own DataTransfer carries.
function drop(zone, files) {
  const dt = new DataTransfer();
  for (const f of files) dt.items.add(f);
  $(zone).dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
}
const media = [];
const play0 = HTMLMediaElement.prototype.play;
HTMLMediaElement.prototype.play = function () { media.push(this); return play0.call(this); };

await until('the balance, the models and the voices', () => !$('bal').hidden && $('sModel').options.length > 0 && MINE.length > 0);

await click('.side .nav[data-v="sts"]');
drop('sDrop', [silentWav('aufnahme.wav', 90)]);
const taken = SFILE && SFILE.name;
await until('the length', () => /min$|unbekannt/.test($('sInfo').textContent));
const sts = { taken, info: $('sInfo').textContent, cost: $('sCost').textContent };
await click('#sGo');
sts.what = await confirmDialog();
await until('the conversion', () => ended('smsg', 'sGo'), 30000);
sts.msg = $('smsg').textContent;
const row = await until('the row', () => $('sres').querySelector('.item'));
await until('the row facts', () => / s · /.test(row.querySelector('span').textContent));
sts.row = [row.querySelector('b').textContent, row.querySelector('span').textContent];

await click('.side .nav[data-v="design"]');
$('dDesc').value = 'Tiefe, warme Männerstimme, ruhig und vertrauenswürdig';
await click('#dAuto');
await until('the automatic sample', () => $('dAuto').checked);
const design = { textDisabled: $('dText').disabled };
await click('#dGo');
design.what = await confirmDialog();
await until('the proposals', () => ended('dmsg', 'dGo'), 30000);
Object.assign(design, { msg: $('dmsg').textContent, rows: $('dRes').children.length, sample: $('dText').value.length > 0 });
const before = media.length;
await click('#dRes .vrow .play');
design.played = await until('playback', () => media.length > before && media.at(-1).currentTime > 0, 10000).then(() => true, () => false);
await click('#dRes .vrow .play');
await click('#dRes .vrow .act button');
design.proposed = (await until('the name dialog', () => document.querySelector('.cmodal input'))).value;
await click('.cmodal .cyes');
await until('the save', () => /gespeichert und|err/.test($('dmsg').textContent + ' ' + $('dmsg').className));
design.saved = { msg: $('dmsg').textContent, voice: VOICE.name, first: MINE[0].name, stored: LS.json('snl-voice').voice_id === VOICE.voice_id };

await click('.side .nav[data-v="clone"]');
$('cName').value = 'Geklont im Fenster';
drop('cDrop', [silentWav('eins.wav', 2), silentWav('zwei.wav', 3)]);
const clone = { listed: CFILES.map((f) => f.name) };
await click('#cOk');
await until('the consent', () => $('cOk').checked);
await click('#cGo');
await until('the clone', () => ended('cmsg', 'cGo'), 30000);
Object.assign(clone, { msg: $('cmsg').textContent, voice: VOICE.name, first: MINE[0].name, left: CFILES.length });

return { sts, design, clone };

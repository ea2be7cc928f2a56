// Instant voice cloning end to end against the fake service: the file list and its
// ways in, the checks in order, the upload's fields, the new voice chosen, and the
// sentences that end each run.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { FakeElevenLabs, msgOf, openTool, partsOf, startBench, subCalls, untilDone, wavFile } from './voice-tools-helpers.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const cloneCalls = (s) => s.el.calls(/^POST \/v1\/voices\/add$/);
const listed = (s) => s.page.evaluate(() => [...$('cList').children].map((r) => [...r.children].map((c) => c.textContent).join(' | ')));
const TIER = 'Dein ElevenLabs-Tarif kann noch keine Stimmen klonen (mindestens Starter).';

// Sets the inputs; files are dropped as made in the page by `__wav`.
async function fill(s, { name = 'Lorvin', desc = '', files = [], ok = true, gender = '', age = '', lang = '', accent = '', noise = false } = {}) {
  await s.page.evaluate(([name, desc, files, ok, gender, age, lang, accent, noise]) => {
    $('cName').value = name;
    $('cDesc').value = desc;
    $('cOk').checked = ok;
    Object.assign($('cGender'), { value: gender });
    Object.assign($('cAge'), { value: age });
    Object.assign($('cLang'), { value: lang });
    $('cAccent').value = accent;
    $('cNoise').checked = noise;
    if (files.length) __drop('cDrop', files.map((n) => __wav(n, 1)));
  }, [name, desc, files, ok, gender, age, lang, accent, noise]);
}

async function run(s) {
  await s.page.click('#cGo');
  await untilDone(s.page, 'cGo', 'cmsg');
  return msgOf(s.page, 'cmsg');
}

test('checks in order: name, recordings, consent; nothing is sent', async () => {
  const s = await openTool(bench, 'clone');
  const cases = [
    [{ name: '   ', ok: false }, 'Bitte einen Namen eingeben.', 'cName'],
    [{ name: '  ', files: ['a.wav'] }, 'Bitte einen Namen eingeben.', 'cName'],
    [{ ok: false }, 'Bitte mindestens eine Audiodatei hinzufügen.', null],
    [{ files: ['a.wav'], ok: false }, 'Bitte bestätigen, dass du die Rechte an der Stimme hast.', null],
  ];
  for (const [inputs, err, focus] of cases) {
    await s.page.evaluate(() => { CFILES = []; drawFiles(); $('cGo').focus(); });
    await fill(s, inputs);
    await s.page.click('#cGo');
    assert.deepEqual(await msgOf(s.page, 'cmsg'), { text: err, cls: 'msg err' }, JSON.stringify(inputs));
    assert.equal(await s.page.evaluate(() => document.activeElement.id), focus ?? 'cGo');
  }
  assert.equal(cloneCalls(s).length, 0);
  await s.close();
});

test('the file list: accepted types and endings, skipped files, the same file twice, removal', async () => {
  const s = await openTool(bench, 'clone');
  const drop = await s.page.evaluate(() => __drop('cDrop', [
    new File([new Uint8Array(1572864)], 'voice.WAV', { type: '' }),
    new File(['hallo'], 'notes.txt', { type: 'text/plain' }),
    new File([new Uint8Array(10)], 'clip.Mov', { type: '' }),
    new File([new Uint8Array(10)], 'film', { type: 'video/mp4' }),
    new File([new Uint8Array(10)], 'ton.flac.bak', { type: 'application/octet-stream' }),
  ]));
  assert.deepEqual(drop, { enter: true, over: true, marked: true, drop: true, after: false });
  assert.deepEqual(await listed(s), ['voice.WAV · 1,5 MB | Entfernen', 'clip.Mov · 0,0 MB | Entfernen', 'film · 0,0 MB | Entfernen']);
  await s.page.evaluate(() => __drop('cDrop', [new File(['x'], 'notes.txt', { type: 'text/plain' })]));
  assert.equal((await listed(s)).length, 3, 'a drop of skipped files changes nothing');

  // The chooser takes several files and is cleared, so the same file is taken again.
  const [chooser] = await Promise.all([s.page.waitForEvent('filechooser'), s.page.focus('#cDrop').then(() => s.page.keyboard.press('Enter'))]);
  assert.equal(chooser.isMultiple(), true);
  await chooser.setFiles([wavFile('eins.wav', 1), wavFile('zwei.mp3', 1, 'audio/mpeg')]);
  assert.equal(await s.page.evaluate(() => $('cFiles').value), '');
  await s.page.setInputFiles('#cFiles', wavFile('eins.wav', 1));
  assert.deepEqual((await listed(s)).slice(3), ['eins.wav · 0,0 MB | Entfernen', 'zwei.mp3 · 0,0 MB | Entfernen', 'eins.wav · 0,0 MB | Entfernen']);

  await s.page.click('#cList .row:nth-child(2) button');
  await s.page.click('#cList .row:nth-child(3) button');
  assert.deepEqual(await s.page.evaluate(() => CFILES.map((f) => f.name)), ['voice.WAV', 'film', 'zwei.mp3', 'eins.wav']);
  assert.equal((await listed(s)).length, 4);
  await s.close();
});

test('a run: the upload\'s fields in order, the new voice first and chosen, the inputs reset', async () => {
  const s = await openTool(bench, 'clone');
  await fill(s, { name: ' Lorvin – Werbung ', desc: ' ruhig, tief ', files: ['probe.wav'], gender: 'female', lang: 'de', accent: '  ' });
  await s.page.setInputFiles('#cFiles', wavFile('probe.wav', 1));
  const subs = subCalls(s);
  assert.deepEqual(await run(s), { text: '✓ „Lorvin – Werbung“ ist fertig und ausgewählt. Unter „Sprechen“ direkt ausprobieren.', cls: 'msg ok' });

  const [call] = cloneCalls(s);
  const file = { filename: 'probe.wav', type: 'audio/wav', size: 16044 };
  assert.deepEqual(partsOf(call), [
    ['name', 'Lorvin – Werbung'], ['description', 'ruhig, tief'], ['remove_background_noise', 'false'],
    ['labels', '{"gender":"female","language":"de"}'], ['files', file], ['files', file],
  ]);
  const id = JSON.parse(call.response.body).voice_id;
  const after = await s.page.evaluate(() => ({
    mine: MINE[0], voice: [VOICE.voice_id, VOICE.name], speech: $('msg').textContent,
    inputs: [$('cName').value, $('cDesc').value, $('cOk').checked, $('cGender').value, $('cLang').value, $('cNoise').checked],
    files: CFILES.length, list: $('cList').children.length,
  }));
  assert.deepEqual(after, {
    mine: { voice_id: id, name: 'Lorvin – Werbung', labels: { gender: 'female', language: 'de' }, preview_url: '', category: 'cloned', description: 'ruhig, tief' },
    voice: [id, 'Lorvin – Werbung'], speech: 'Stimme „Lorvin – Werbung“ gewählt.',
    inputs: ['', '', false, 'female', 'de', false], files: 0, list: 0,
  });
  await s.page.waitForTimeout(200);
  assert.equal(subCalls(s), subs, 'cloning costs no credits: no balance refresh');

  await fill(s, { name: 'Zweite', files: ['b.wav'], ok: false });
  await s.page.click('#cGo');
  assert.equal((await msgOf(s.page, 'cmsg')).text, 'Bitte bestätigen, dass du die Rechte an der Stimme hast.');
  await s.close();
});

test('labels present or absent, in their order; description only when given', async () => {
  const s = await openTool(bench, 'clone');
  const cases = [
    [{}, undefined],
    [{ accent: '   ' }, undefined],
    [{ accent: ' Ruhrpott ', noise: true }, '{"accent":"Ruhrpott"}'],
    [{ gender: 'male', age: 'old', lang: 'tr', accent: 'Ruhrpott' }, '{"gender":"male","age":"old","language":"tr","accent":"Ruhrpott"}'],
  ];
  for (const [inputs, labels] of cases) {
    await fill(s, { ...inputs, desc: '  ', files: ['a.wav'] });
    assert.equal((await run(s)).cls, 'msg ok');
    const parts = partsOf(cloneCalls(s).at(-1));
    const names = ['name', 'remove_background_noise', ...(labels ? ['labels'] : []), 'files'];
    assert.deepEqual(parts.map(([n]) => n), names, JSON.stringify(inputs));
    assert.equal(parts.find(([n]) => n === 'labels')?.[1], labels);
    assert.equal(parts[1][1], inputs.noise ? 'true' : 'false');
    assert.deepEqual(await s.page.evaluate(() => MINE[0].labels), labels ? JSON.parse(labels) : {});
  }
  await s.close();
});

test('a recording added while the request runs stays listed after success', async () => {
  const el = new FakeElevenLabs();
  el.delay = (rec) => (rec.path === '/v1/voices/add' ? 600 : 0);
  const s = await openTool(bench, 'clone', { el });
  await fill(s, { files: ['gesendet.wav', 'auch.wav'] });
  await s.page.click('#cGo');
  await s.page.waitForFunction(() => $('cGo').disabled);
  await s.page.evaluate(() => __drop('cDrop', [__wav('nachher.wav', 1)]));
  await untilDone(s.page, 'cGo', 'cmsg');
  assert.equal((await msgOf(s.page, 'cmsg')).cls, 'msg ok');
  assert.deepEqual(partsOf(cloneCalls(s)[0]).filter(([n]) => n === 'files').map(([, f]) => f.filename), ['gesendet.wav', 'auch.wav']);
  assert.deepEqual(await listed(s), ['nachher.wav · 0,0 MB | Entfernen']);
  await s.close();
});

test('refusals: the tier sentence only for the cloning right, subscription or plan; inputs stay', async () => {
  const refusal = (detail) => ({ status: 403, body: JSON.stringify({ detail }) });
  const cases = [
    ['a free account', null, TIER],
    ['the right named in the status only', refusal({ status: 'can_not_use_instant_voice_cloning' }), TIER],
    ['the plan as a word', refusal({ message: 'Upgrade your Plan to clone voices.' }), TIER],
    ['plan inside another word', refusal({ message: 'See the explanation of the sample rules.' }), 'ElevenLabs meldet: See the explanation of the sample rules.'],
    ['planned', refusal({ message: 'Cloning is planned for later.' }), 'ElevenLabs meldet: Cloning is planned for later.'],
    ['a server fault', '500-message', 'ElevenLabs meldet: Something went wrong on our side.'],
  ];
  for (const [name, kind, text] of cases) {
    const s = await openTool(bench, 'clone', { el: new FakeElevenLabs({ tier: kind ? 'creator' : 'free' }) });
    if (kind) s.el.fail('POST /v1/voices/add', kind, 1);
    await fill(s, { name: 'Probe', desc: 'Beschreibung', files: ['a.wav', 'b.wav'], gender: 'male' });
    assert.deepEqual(await run(s), { text, cls: 'msg err' }, name);
    const kept = await s.page.evaluate(() => [$('cName').value, $('cDesc').value, $('cOk').checked, $('cGender').value, CFILES.length, MINE[0]?.name]);
    assert.deepEqual(kept.slice(0, 5), ['Probe', 'Beschreibung', true, 'male', 2], name);
    assert.notEqual(kept[5], 'Probe');
    await s.close();
  }
});

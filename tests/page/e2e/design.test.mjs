// Voice design end to end against the fake service: the input checks, the flat cost
// dialog, the request and its older path, the proposal rows, and saving a proposal
// as the chosen voice.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { answerCost, msgOf, openTool, startBench, subCalls, until, untilDone } from './voice-tools-helpers.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const DESC = 'Tiefe, warme Männerstimme, ruhig und vertrauenswürdig';
const SAMPLE = 'Willkommen. '.repeat(9).slice(0, 100);
const SAVE = /^POST \/v1\/text-to-voice$/;
const designCalls = (s) => s.el.calls(/^POST \/v1\/text-to-voice\/(design|create-previews)$/);
const answer = (value, status = 200) => ({ status, body: JSON.stringify(value) });

// Fills the inputs; `auto` ticks the automatic sample through its change event.
async function fill(s, { desc = DESC, text = SAMPLE, auto = false } = {}) {
  await s.page.evaluate(([desc, text, auto]) => {
    $('dDesc').value = desc;
    $('dText').value = text;
    $('dAuto').checked = auto;
    $('dAuto').dispatchEvent(new Event('change'));
  }, [desc, text, auto]);
}

async function run(s, opts) {
  if (opts) await fill(s, opts);
  await s.page.click('#dGo');
  const seen = await answerCost(s.page);
  await untilDone(s.page, 'dGo', 'dmsg');
  return seen;
}

const rows = (s) => s.page.evaluate(() => [...$('dRes').children].map((r) => ({
  cls: r.className,
  parts: [...r.children].map((c) => c.tagName.toLowerCase() + '.' + c.className.replace(/ /g, '.')),
  label: r.querySelector('.play').getAttribute('aria-label'),
  av: r.querySelector('.av').textContent,
  name: r.querySelector('.nm b').textContent,
  facts: r.querySelector('.nm p').textContent,
  save: r.querySelector('.act button').textContent,
})));

test('input checks: description of 20, sample of 100, or the automatic sample', async () => {
  const s = await openTool(bench, 'design');
  const DESC_ERR = 'Bitte die Stimme etwas genauer beschreiben (mindestens 20 Zeichen).';
  const TEXT_ERR = 'Der Probetext braucht mindestens 100 Zeichen – oder „automatisch erzeugen“ anhaken.';
  const cases = [
    [{ desc: ' ' + 'd'.repeat(19) + ' ' }, DESC_ERR, 'dDesc'],
    [{ desc: 'd'.repeat(20), text: ' ' + 's'.repeat(99) + ' ' }, TEXT_ERR, 'dText'],
    [{ desc: 'd'.repeat(19), text: '', auto: true }, DESC_ERR, 'dDesc'],
    [{ desc: 'd'.repeat(20), text: 's'.repeat(100) }, null],
    [{ desc: 'd'.repeat(20), text: '', auto: true }, null],
  ];
  for (const [inputs, err, focus] of cases) {
    await fill(s, inputs);
    await s.page.evaluate(() => say($('dmsg'), ''));
    await s.page.click('#dGo');
    if (err) {
      assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: err, cls: 'msg err' }, JSON.stringify(inputs));
      assert.equal(await s.page.evaluate(() => document.activeElement.id), focus);
      assert.equal(await s.page.$('.cmodal'), null);
    } else {
      const seen = await answerCost(s.page, false);
      assert.equal(seen.what, 'Voice Design · 3 Vorschläge · Voice Design · Multilingual v2');
      assert.match(seen.note, / · ≈ 1\.000 Credits$/);
      assert.equal(seen.extra, 'Schätzung – ElevenLabs berechnet Voice Design pauschal pro Durchgang.');
      assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: '', cls: 'msg' }, 'a declined dialog leaves no trace');
    }
  }
  assert.equal(designCalls(s).length, 0);
  await s.close();
});

test('a run: slider texts, the request in order, three playable rows, the balance refreshed', async () => {
  const s = await openTool(bench, 'design');
  await s.page.evaluate(() => {
    $('dModel').value = 'eleven_ttv_v3';
    $('dLoud').value = '-0.25';
    $('dGuide').value = '7.5';
    for (const id of ['dLoud', 'dGuide']) $(id).dispatchEvent(new Event('input'));
    $('dSeed').value = ' 123 ';
    $('dEnh').checked = true;
  });
  assert.deepEqual(await s.page.evaluate(() => [$('dLoudV').textContent, $('dGuideV').textContent]), ['-25 %', '7,5']);
  const before = subCalls(s);
  const seen = await run(s, { desc: ' ' + DESC + ' ' });
  assert.equal(seen.what, 'Voice Design · 3 Vorschläge · Voice Design · Eleven v3');
  assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: '✓ Drei Vorschläge – anhören und den besten speichern.', cls: 'msg ok' });
  const [call] = designCalls(s);
  assert.equal(call.path, '/v1/text-to-voice/design');
  assert.deepEqual(Object.entries(call.json), [
    ['voice_description', DESC], ['model_id', 'eleven_ttv_v3'], ['loudness', -0.25], ['guidance_scale', 7.5],
    ['text', SAMPLE], ['seed', 123], ['should_enhance', true],
  ]);
  const shown = await rows(s);
  assert.equal(shown.length, 3);
  shown.forEach((r, i) => assert.deepEqual(r, {
    cls: 'vrow', parts: ['button.play', 'div.av.s', 'div.nm', 'div.act'], label: 'Anhören',
    av: String(i + 1), name: 'Vorschlag ' + (i + 1), facts: '1,0 s · de', save: 'Speichern',
  }));
  await until(() => subCalls(s) > before);

  // Each row plays the audio of its own proposal, decoded from the answer.
  const sent = JSON.parse(call.response.body).previews.map((p) => Buffer.from(p.audio_base_64, 'base64'));
  const heard = await s.page.evaluate(async () => {
    const srcs = [], Made = window.Audio;
    window.Audio = function (src) { srcs.push(src); return new Made(src); };
    for (const b of document.querySelectorAll('#dRes .play')) {
      b.click();
      await new Promise((ok) => setTimeout(ok, 50));
    }
    window.Audio = Made;
    return Promise.all(srcs.map(async (u) => {
      const blob = await (await fetch(u)).blob();
      return { type: blob.type, bytes: [...new Uint8Array(await blob.arrayBuffer())] };
    }));
  });
  assert.deepEqual(heard.map((h) => h.type), ['audio/mpeg', 'audio/mpeg', 'audio/mpeg']);
  heard.forEach((h, i) => assert.ok(Buffer.from(h.bytes).equals(sent[i]), `row ${i + 1} plays proposal ${i + 1}`));
  await s.close();
});

test('the automatic sample: the field dimmed and disabled, no text sent, the service\'s sample shown', async () => {
  const s = await openTool(bench, 'design');
  await fill(s, { text: '', auto: true });
  assert.deepEqual(await s.page.evaluate(() => [$('dText').disabled, $('dText').style.opacity]), [true, '0.45']);
  await run(s);
  const [call] = designCalls(s);
  assert.deepEqual(Object.keys(call.json), ['voice_description', 'model_id', 'loudness', 'guidance_scale', 'auto_generate_text']);
  assert.equal(call.json.auto_generate_text, true);
  assert.equal(await s.page.evaluate(() => $('dText').value), JSON.parse(call.response.body).text);
  await fill(s, { auto: false });
  assert.deepEqual(await s.page.evaluate(() => [$('dText').disabled, $('dText').style.opacity]), [false, '']);
  await s.close();
});

test('the older paths: taken on 404 and 405 without model_id, never on other failures', async (t) => {
  const cases = [
    ['404 at both new paths', (el) => { el.designV1 = false; }, ['design', 'create-previews'], null],
    ['405', (el) => el.fail('POST /v1/text-to-voice/design', answer({ detail: 'Method Not Allowed' }, 405), 1), ['design', 'create-previews'], null],
    ['400: reported, no second request', (el) => el.fail('POST /v1/text-to-voice/design', answer({ detail: { message: 'voice_description is unsafe' } }, 400), 1),
      ['design'], 'ElevenLabs meldet: voice_description is unsafe'],
    ['no connection', (el) => el.fail('POST /v1/text-to-voice/design', 'drop', 1), ['design'],
      'Keine Verbindung zu ElevenLabs (Internet oder Browser blockiert die Anfrage).'],
    ['404, then the older path fails', (el) => { el.designV1 = false; el.fail('POST /v1/text-to-voice/create-previews', '500-text', 1); },
      ['design', 'create-previews'], 'ElevenLabs meldet: The server is overloaded.'],
  ];
  for (const [name, setUp, paths, err] of cases) {
    await t.test(name, async () => {
      const s = await openTool(bench, 'design');
      setUp(s.el);
      const before = subCalls(s);
      await run(s, {});
      const calls = designCalls(s);
      assert.deepEqual(calls.map((c) => c.path.split('/').pop()), paths);
      if (calls[1]) {
        const { model_id, ...rest } = calls[0].json;
        assert.equal(model_id, 'eleven_multilingual_ttv_v2');
        assert.deepEqual(Object.entries(calls[1].json), Object.entries(rest));
      }
      const msg = await msgOf(s.page, 'dmsg');
      if (err) {
        assert.deepEqual(msg, { text: err, cls: 'msg err' });
        assert.equal((await rows(s)).length, 0);
      } else {
        assert.equal(msg.cls, 'msg ok');
        assert.equal((await rows(s)).length, 3);
      }
      assert.equal(await s.page.evaluate(() => $('dGo').disabled), false);
      await until(() => subCalls(s) > before);
      await s.close();
    });
  }
});

test('answers with other numbers of proposals: none, one, two with their facts', async () => {
  const s = await openTool(bench, 'design');
  const design = 'POST /v1/text-to-voice/design';
  await run(s, {});
  assert.equal((await rows(s)).length, 3);

  for (const body of [{ previews: [] }, { text: 'x' }]) {
    s.el.fail(design, answer(body), 1);
    await run(s);
    assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: 'ElevenLabs hat keine Vorschläge geliefert.', cls: 'msg err' });
    assert.equal((await rows(s)).length, 0, 'the earlier proposals are gone');
  }

  const audio = Buffer.from('ID3 kein echtes mp3').toString('base64');
  const two = [
    { audio_base_64: audio, media_type: 'audio/wav', generated_voice_id: 'g1', duration_secs: 4.18, language: 'de' },
    { audio_base_64: audio, generated_voice_id: 'g2', language: 'en' },
  ];
  s.el.fail(design, answer({ previews: two }), 1);
  await run(s);
  assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: '✓ Zwei Vorschläge – anhören und den besten speichern.', cls: 'msg ok' });
  assert.deepEqual((await rows(s)).map((r) => r.facts), ['4,2 s · de', 'en']);

  s.el.fail(design, answer({ previews: [{ ...two[0], duration_secs: 0, language: null }] }), 1);
  await run(s);
  assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: '✓ Ein Vorschlag – anhören und speichern, wenn er passt.', cls: 'msg ok' });
  assert.deepEqual((await rows(s)).map((r) => r.facts), ['']);
  await s.close();
});

// Clicks "Speichern" in row `i`, answers the name dialog and waits for the save to end.
async function save(s, i, name) {
  await s.page.click(`#dRes .vrow:nth-child(${i}) .act button`);
  await s.page.waitForSelector('.cmodal input');
  const proposed = await s.page.inputValue('.cmodal input');
  if (name === null) {
    await s.page.click('.cmodal .cno');
  } else {
    await s.page.fill('.cmodal input', name);
    await s.page.click('.cmodal .cyes');
    await s.page.waitForFunction(() => !$('dmsg').querySelector('.fw-busy'));
  }
  return proposed;
}

const saveState = (s, i) => s.page.evaluate((i) => {
  const b = document.querySelectorAll('#dRes .act button')[i - 1];
  return {
    button: [b.textContent, b.disabled], mine: MINE[0], voice: VOICE && [VOICE.voice_id, VOICE.name, VOICE.preview_url],
    stored: JSON.parse(localStorage.getItem('snl-voice') || 'null'), speech: $('msg').textContent,
  };
}, i);

test('saving a proposal: the proposed name, the request, the new voice first in MINE and chosen', async () => {
  const s = await openTool(bench, 'design');
  await run(s, {});
  const ids = JSON.parse(designCalls(s)[0].response.body).previews.map((p) => p.generated_voice_id);
  assert.equal(await save(s, 2, null), 'Tiefe');
  assert.equal(s.el.calls(SAVE).length, 0, 'a cancelled name saves nothing');

  assert.equal(await save(s, 2, 'Mein Sprecher'), 'Tiefe');
  const call = s.el.last(SAVE);
  assert.deepEqual(Object.entries(call.json), [['voice_name', 'Mein Sprecher'], ['voice_description', DESC], ['generated_voice_id', ids[1]]]);
  const saved = JSON.parse(call.response.body);
  const st = await saveState(s, 2);
  assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: '✓ „Mein Sprecher“ gespeichert und ausgewählt.', cls: 'msg ok' });
  assert.deepEqual(st.button, ['Gespeichert', true]);
  assert.deepEqual(st.mine, { voice_id: saved.voice_id, name: 'Mein Sprecher', labels: {}, preview_url: saved.preview_url, category: 'generated', description: DESC });
  assert.deepEqual(st.voice, [saved.voice_id, 'Mein Sprecher', saved.preview_url]);
  assert.equal(st.stored.preview_url, saved.preview_url, 'a lasting address is kept');
  assert.equal(st.speech, 'Stimme „Mein Sprecher“ gewählt.');
  assert.equal(await s.page.evaluate(() => [$('sName').textContent, $('curName').textContent].join()), 'Mein Sprecher,Mein Sprecher');
  await s.close();
});

test('saving: the older path, an answer without preview, a failure that can be tried again', async () => {
  const s = await openTool(bench, 'design');
  const long = 'Eine ruhige Stimme ohne Satzzeichen die sehr lange weiterspricht';
  await run(s, { desc: long });

  s.el.designV1 = false;
  assert.equal(await save(s, 1, 'Alt'), long.slice(0, 40));
  assert.deepEqual(s.el.calls(/^POST \/v1\/text-to-voice(\/create-voice-from-preview)?$/).map((c) => c.path),
    ['/v1/text-to-voice', '/v1/text-to-voice/create-voice-from-preview']);
  assert.deepEqual((await saveState(s, 1)).button, ['Gespeichert', true]);
  s.el.designV1 = true;

  // Without a preview of its own the voice plays the proposal for the page's life,
  // but a page-lifetime address is never stored for the next start.
  s.el.fail(SAVE, answer({ voice_id: 'vOhne' }), 1);
  await save(s, 2, 'Ohne Probe');
  const st = await saveState(s, 2);
  assert.match(st.mine.preview_url, /^blob:/);
  assert.deepEqual(st.voice, ['vOhne', 'Ohne Probe', st.mine.preview_url]);
  assert.equal(st.stored.voice_id, 'vOhne');
  assert.equal(st.stored.preview_url, '');

  s.el.fail(SAVE, '500-message', 1);
  await save(s, 3, 'Pech');
  assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: 'ElevenLabs meldet: Something went wrong on our side.', cls: 'msg err' });
  assert.deepEqual((await saveState(s, 3)).button, ['Speichern', false]);
  await save(s, 3, 'Pech');
  assert.deepEqual(await msgOf(s.page, 'dmsg'), { text: '✓ „Pech“ gespeichert und ausgewählt.', cls: 'msg ok' });
  assert.deepEqual(await s.page.evaluate(() => MINE.slice(0, 3).map((v) => v.name)), ['Pech', 'Ohne Probe', 'Alt']);
  await s.close();
});

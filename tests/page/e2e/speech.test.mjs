// The speech view's settings card: model and language lists, v3 controls and tags,
// the voice card and settings, the quality list by tier, and service texts as text.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { FakeElevenLabs } from './bench/index.mjs';
import { ANNA, BERND, openSpeech, smallModel, startBench } from './speech-helpers.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const card = (s) => s.page.evaluate(() => ({
  model: $('model').value,
  models: [...$('model').options].map((o) => o.text),
  hint: $('modelHint').textContent,
  lang: $('lang').value,
  langs: [...$('lang').options].map((o) => o.text),
  langOff: $('lang').disabled,
  langTitle: $('lang').title,
  v3: ['slStab', 'slStyle', 'slSpeed', 'boostWrap', 'segStabWrap', 'v3tags'].map((id) => !$(id).hidden),
  cntHint: $('cntHint').textContent,
}));

const choose = (s, id, value) => s.page.selectOption('#' + id, value);
const openSettings = (s) => s.page.click('#setDet summary');

test('without an answer the built-in models, Multilingual v2 first used', async () => {
  const el = new FakeElevenLabs();
  el.fail('GET /v1/models', 'drop');
  const s = await openSpeech(bench, { el });
  const c = await card(s);
  assert.deepEqual(c.models, ['Eleven v3', 'Eleven Multilingual v2', 'Eleven Flash v2.5 · 0,5 Credits/Zeichen', 'Eleven Turbo v2.5 · 0,5 Credits/Zeichen']);
  assert.equal(c.model, 'eleven_multilingual_v2');
  assert.equal(c.hint, 'Beste Qualität für lange Voiceovers, 29 Sprachen · max. 10.000 Zeichen pro Stück, längere Texte werden automatisch aufgeteilt');
  assert.deepEqual(c.langs, ['Automatisch erkennen']);
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('the service\'s models, in display order; a stored model no longer offered gives way', async (t) => {
  const cases = [
    ['stored model offered', 'eleven_flash_v2_5', null, 'eleven_flash_v2_5'],
    ['stored model gone', 'eleven_gone', null, 'eleven_multilingual_v2'],
    ['Multilingual v2 gone too', 'eleven_gone', ['eleven_multilingual_v2'], 'eleven_v3'],
  ];
  for (const [name, stored, drop, want] of cases) {
    await t.test(name, async () => {
      const el = new FakeElevenLabs();
      if (drop) el.state.models = el.state.models.filter((m) => !drop.includes(m.model_id));
      const s = await openSpeech(bench, { el, storage: { 'snl-model': stored } });
      const c = await card(s);
      assert.equal(c.model, want);
      assert.equal(c.models[0], 'Eleven v3');
      assert.equal((await s.page.evaluate(() => LS.get('snl-model'))), want);
      await s.close();
    });
  }
});

test('languages: German names in German order, locked for Multilingual v2, restored after', async () => {
  const s = await openSpeech(bench, { storage: { 'snl-model': 'eleven_v3' } });
  let c = await card(s);
  assert.deepEqual(c.langs, ['Automatisch erkennen', 'Deutsch', 'Englisch', 'Französisch', 'Türkisch']);
  await choose(s, 'lang', 'de');
  assert.equal(await s.page.evaluate(() => LS.get('snl-lang')), 'de');
  await choose(s, 'model', 'eleven_multilingual_v2');
  c = await card(s);
  assert.deepEqual([c.lang, c.langOff, c.langTitle], ['', true, 'Multilingual v2 erkennt die Sprache automatisch']);
  assert.equal(await s.page.evaluate(() => LS.get('snl-lang')), 'de');
  await choose(s, 'model', 'eleven_flash_v2_5');
  c = await card(s);
  assert.deepEqual([c.lang, c.langOff, c.langTitle], ['de', false, '']);
  await choose(s, 'lang', '');
  assert.equal(await s.page.evaluate(() => localStorage.getItem('snl-lang')), null);
  await s.close();
});

test('the v3 family: controls, tags, and the chunk hint and cost following the model', async () => {
  const models = [smallModel('eleven_v3', 50, { model_rates: { character_cost_multiplier: 2 } }), smallModel('eleven_flash_v2_5', 200)];
  const s = await openSpeech(bench, { models, storage: { 'snl-model': 'eleven_flash_v2_5' }, text: 'Das ist ein Satz. '.repeat(6).trim() });
  let c = await card(s);
  assert.deepEqual(c.v3, [true, true, true, true, false, false]);
  assert.equal(c.cntHint, '');
  const flashCost = await s.page.textContent('#cost');
  await choose(s, 'model', 'eleven_v3');
  c = await card(s);
  assert.deepEqual(c.v3, [false, false, false, false, true, true]);
  assert.equal(c.cntHint, 'wird in 3 Stücke geteilt');
  assert.notEqual(await s.page.textContent('#cost'), flashCost);
  assert.match(await s.page.textContent('#cost'), /≈ 214 Credits/);
  const tags = await s.page.evaluate(() => [...$('v3tags').children].map((b) => [b.className, b.dataset.v, b.title, b.textContent]));
  assert.equal(tags.length, 9);
  assert.deepEqual(tags[0], ['tag', '[whispers]', '[whispers]', '+ flüstern']);
  assert.deepEqual(tags[8], ['tag', '[pause]', '[pause]', '+ Pause']);
  await s.close();
});

test('a tag replaces the selection and leaves the caret after it', async () => {
  const s = await openSpeech(bench, { storage: { 'snl-model': 'eleven_v3' }, text: 'Hallo Welt' });
  await s.page.evaluate(() => $('txt').setSelectionRange(0, 5));
  await s.page.click('#v3tags .tag >> nth=0');
  const got = await s.page.evaluate(() => [$('txt').value, $('txt').selectionStart, $('txt').selectionEnd, document.activeElement.id, $('cnt').textContent, LS.get('snl-text')]);
  assert.deepEqual(got, ['[whispers]  Welt', 11, 11, 'txt', '16 Zeichen', '[whispers]  Welt']);
  await s.close();
});

test('counter and hint while typing', async () => {
  const s = await openSpeech(bench, { models: [smallModel('eleven_multilingual_v2', 20)] });
  await s.page.fill('#txt', '   ' + 'Eins zwei drei vier.' + '   ');
  assert.deepEqual(await s.page.evaluate(() => [$('cnt').textContent, $('cntHint').textContent]), ['26 Zeichen', ''], 'white space at the ends makes no hint');
  await s.page.fill('#txt', 'x'.repeat(1234) + '.');
  assert.deepEqual(await s.page.evaluate(() => [$('cnt').textContent, $('cntHint').textContent]), ['1.235 Zeichen', 'wird in 62 Stücke geteilt']);
  await s.page.fill('#txt', '');
  assert.equal(await s.page.evaluate(() => localStorage.getItem('snl-text')), null);
  await s.close();
});

test('the voice card and settings: stored settings win, reset, speed limits', async () => {
  // The service's settings of the voice, which its own-voice list brings at start-up.
  const settings = { stability: 0.2, similarity_boost: 0.6, style: 0.3, speed: 1.5, use_speaker_boost: false };
  const el = new FakeElevenLabs();
  el.state.voices[0].settings = settings;
  const voice = { ...ANNA, settings };
  const s = await openSpeech(bench, { el, voice, storage: { 'snl-set-vAnnaDe01': { stab: 0.9, speed: 0.8 } } });
  const shown = () => s.page.evaluate(() => ({ ...getVals(), txt: ['stabV', 'simV', 'styleV', 'speedV'].map((id) => $(id).textContent) }));
  assert.deepEqual(await s.page.evaluate(() => [$('curAv').textContent, $('curName').textContent, $('curMeta').textContent, $('msg').textContent]),
    ['A', 'Anna', 'Weiblich · Jung · Deutsch · Erzählung · ElevenLabs', '']);
  assert.deepEqual(await shown(), { stab: 0.9, sim: 0.6, style: 0.3, speed: 0.8, boost: false, stab3: '0.5', txt: ['90 %', '60 %', '30 %', '0,80×'] });
  await openSettings(s);
  await s.page.click('#resetSet');
  assert.deepEqual(await shown(), { stab: 0.2, sim: 0.6, style: 0.3, speed: 1.2, boost: false, stab3: '0.5', txt: ['20 %', '60 %', '30 %', '1,20×'] });
  assert.equal(await s.page.evaluate(() => localStorage.getItem('snl-set-vAnnaDe01')), null, 'nothing stored by the reset');
  await s.page.fill('#sim', '0.33');
  assert.deepEqual(JSON.parse(await s.page.evaluate(() => localStorage.getItem('snl-set-vAnnaDe01'))), { stab: 0.2, sim: 0.33, style: 0.3, speed: 1.2, boost: false, stab3: '0.5' });
  await s.page.evaluate((v) => setVoice({ ...v, settings: { speed: 0.5 } }), BERND);
  assert.deepEqual(await s.page.evaluate(() => [$('msg').textContent, $('msg').className, $('speedV').textContent, $('curMeta').textContent]),
    ['Stimme „Bernd“ gewählt.', 'msg ok', '0,70×', 'Männlich · ElevenLabs']);
  await s.page.evaluate(() => setVoice({ voice_id: 'v9', name: 'Ohne Labels' }, true));
  assert.equal(await s.page.textContent('#curMeta'), 'Deine Stimme');
  await s.close();
});

test('stored settings that are not JSON are ignored', async () => {
  const s = await openSpeech(bench, { storage: { 'snl-set-vAnnaDe01': '{kaputt' } });
  assert.deepEqual(await s.page.evaluate(() => getVals()), { stab: 0.5, sim: 0.75, style: 0, speed: 1, boost: true, stab3: '0.5' });
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('saving the default at the service', async (t) => {
  await t.test('a v3 model sends stability and similarity only', async () => {
    const s = await openSpeech(bench, { storage: { 'snl-model': 'eleven_v3' } });
    await openSettings(s);
    await s.page.click('#stab3 button[data-v="1"]');
    await s.page.click('#saveDef');
    await s.page.waitForFunction(() => $('msg').textContent.startsWith('✓'));
    const r = s.el.last('POST /v1/voices/vAnnaDe01/settings/edit');
    assert.deepEqual(Object.entries(r.json), [['stability', 1], ['similarity_boost', 0.75]]);
    assert.deepEqual(await s.page.evaluate(() => [$('msg').textContent, $('msg').className, VOICE.settings.stability, JSON.parse(LS.get('snl-voice')).settings]),
      ['✓ Als Standard für „Anna“ bei ElevenLabs gespeichert.', 'msg ok', 1, null], 'in memory only');
    await s.close();
  });
  await t.test('other models send five fields in order; a failure keeps the settings', async () => {
    const s = await openSpeech(bench, { storage: { 'snl-model': 'eleven_flash_v2_5' } });
    await openSettings(s);
    await s.page.click('#saveDef');
    await s.page.waitForFunction(() => $('msg').textContent.startsWith('✓'));
    assert.deepEqual(Object.keys(s.el.last('POST /v1/voices').json), ['stability', 'similarity_boost', 'style', 'use_speaker_boost', 'speed']);
    s.el.fail('POST /v1/voices', '401-permission');
    await s.page.fill('#sim', '0.2');
    await s.page.click('#saveDef');
    await s.page.waitForFunction(() => $('msg').classList.contains('err'));
    assert.match(await s.page.textContent('#msg'), /^Deinem ElevenLabs-Key fehlt eine Berechtigung/);
    assert.equal(await s.page.evaluate(() => VOICE.settings.similarity_boost), 0.75);
    await s.close();
  });
});

test('the preview plays the chosen voice\'s sample, and the new one after a change', async () => {
  const s = await openSpeech(bench);
  const src = () => s.page.evaluate(() => curPl.audio() && curPl.audio().src);
  const look = () => s.page.evaluate(() => {
    const b = $('curPlay');
    return { cls: b.className, label: b.getAttribute('aria-label'), icon: b.innerHTML.includes('<path') ? 'play' : 'pause', slot: stopCur !== null };
  });
  await s.page.click('#curPlay');
  await s.page.waitForFunction(() => curPl.audio() && curPl.audio().currentTime > 0);
  assert.equal(await src(), ANNA.preview_url);
  assert.deepEqual(await look(), { cls: 'play on', label: 'Pause', icon: 'pause', slot: true });
  // Chosen while the sample still plays, before its end could stop the button.
  const old = await s.page.evaluate((v) => { const a = curPl.audio(); setVoice(v, true); return a.ended; }, BERND);
  assert.equal(old, false);
  assert.equal(await src(), null);
  assert.deepEqual(await look(), { cls: 'play', label: 'Abspielen', icon: 'play', slot: false }, 'a new voice stops the preview');
  await s.page.click('#curPlay');
  await s.page.waitForFunction(() => curPl.audio());
  assert.equal(await src(), BERND.preview_url);
  await s.close();
});

test('quality list by tier', async (t) => {
  const cases = [
    ['free', 'wav', '32 kHz', ['48 kHz · Studio · ab Pro-Tarif', '44,1 kHz · CD · ab Pro-Tarif', '44,1 kHz · aus MP3 192 umgewandelt · ab Creator-Tarif']],
    ['free', 'mp3', '128 kbit/s · Standard', ['192 kbit/s · beste · ab Creator-Tarif']],
    ['starter', 'wav', '32 kHz', ['48 kHz · Studio · ab Pro-Tarif', '44,1 kHz · CD · ab Pro-Tarif', '44,1 kHz · aus MP3 192 umgewandelt · ab Creator-Tarif']],
    ['creator', 'wav', '44,1 kHz · aus MP3 192 umgewandelt', ['48 kHz · Studio · ab Pro-Tarif', '44,1 kHz · CD · ab Pro-Tarif']],
    ['creator', 'mp3', '192 kbit/s · beste', []],
    ['pro', 'wav', '48 kHz · Studio', []],
    ['business', 'mp3', '192 kbit/s · beste', []],
  ];
  const s = await openSpeech(bench);
  for (const [tier, fmt, selected, disabled] of cases) {
    await t.test(`${tier} ${fmt}`, async () => {
      const got = await s.page.evaluate(([tier, fmt]) => {
        SUB.tier = tier;
        segSet('fmt', fmt);
        fillQual();
        const o = [...$('qual').options];
        return { selected: o.find((x) => x.selected).text, disabled: o.filter((x) => x.disabled).map((x) => x.text) };
      }, [tier, fmt]);
      assert.deepEqual(got, { selected, disabled });
    });
  }
  await s.close();
});

test('a stored quality the tier does not allow stays stored and comes back with the tier', async () => {
  const s = await openSpeech(bench, { tier: 'pro' });
  await choose(s, 'qual', 'wav_44100');
  assert.equal(await s.page.evaluate(() => LS.get('snl-q-wav')), 'wav_44100');
  const after = (tier) => s.page.evaluate((t) => { SUB.tier = t; fillQual(); return $('qual').value; }, tier);
  assert.equal(await after('free'), 'wav_32000');
  assert.equal(await after('scale'), 'wav_44100');
  await s.page.click('#fmt button[data-v="mp3"]');
  assert.deepEqual(await s.page.evaluate(() => [LS.get('snl-fmt'), $('qual').value]), ['mp3', 'mp3_44100_192']);
  await s.close();
});

test('names, labels, descriptions and languages from the service are shown as text', async () => {
  const evil = '<img src=x onerror="pwned=1">';
  const el = new FakeElevenLabs();
  el.state.models = [smallModel('own_model', 100, { name: evil, description: evil, languages: [{ language_id: 'xx', name: evil }] }),
    smallModel('eleven_multilingual_sts_v2', 100, { can_do_text_to_speech: false, can_do_voice_conversion: true, name: evil })];
  const voice = { voice_id: 'v<b>', name: evil, labels: { gender: evil, descriptive: '<b>fett</b>' } };
  const s = await openSpeech(bench, { el, voice });
  await s.page.evaluate(() => setVoice(VOICE));
  await s.page.waitForTimeout(200);
  const got = await s.page.evaluate(() => ({
    imgs: document.querySelectorAll('img[src="x"]').length + [...document.querySelectorAll('b')].filter((b) => b.textContent === 'fett').length,
    pwned: window.pwned ?? null,
    model: $('model').options[0].text,
    lang: $('lang').options[1].text,
    hint: $('modelHint').textContent,
    name: $('curName').textContent,
    meta: $('curMeta').textContent,
    msg: $('msg').textContent,
    sts: $('sModel').options[0].text,
  }));
  assert.deepEqual(got, {
    imgs: 0, pwned: null, model: evil, lang: evil, hint: evil + ' · max. 100 Zeichen pro Stück, längere Texte werden automatisch aufgeteilt',
    name: evil, meta: evil + ' · <b>fett</b>', sts: evil, msg: `Stimme „${evil}“ gewählt.`,
  });
  await s.close();
});

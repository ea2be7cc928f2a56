// The voice browser against the fake service: own voices in pages, the default voice,
// local search and filters, the shared library's queries, favourites, adding a
// library voice, and choosing a voice for the view the browser was opened from.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { manyVoices, ownVoice } from '../../fakes/elevenlabs-data.mjs';
import { FAKE_KEY, FakeElevenLabs, msgOf, startBench, storageOf, until, visibleView } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const openWith = (opts = {}) => bench.open({ key: true, ...opts, el: opts.el ?? new FakeElevenLabs(opts.fake) });
const voicesLoaded = (s) => s.page.waitForFunction(() => MINE.length > 0 || $('msg').classList.contains('err'));
const rowNames = (s) => s.page.$$eval('#vlist .vrow .nm b', (bs) => bs.map((b) => b.textContent));

async function openVoices(s, tab) {
  await s.page.click('.side .nav[data-v=voices]');
  if (tab) await s.page.click(`#v-voices .tab[data-t=${tab}]`);
}

describe('own voices', () => {
  test('pages of 100 follow the token, and at most 1,000 of 2,500 are loaded', async () => {
    const s = await openWith({ fake: { voices: manyVoices(2500) } });
    await until(() => s.page.evaluate(() => MINE.length === 1000));
    const pages = s.el.calls('GET /v2/voices');
    assert.equal(pages.length, 10);
    assert.deepEqual(pages.map((r) => r.query.next_page_token ?? ''), ['', '100', '200', '300', '400', '500', '600', '700', '800', '900']);
    assert.deepEqual(pages[0].query, { page_size: '100', include_total_count: 'false' });
    assert.equal(await s.page.evaluate(() => MINE.every((v) => v.lib === false)), true);
    await s.close();
  });

  test('a failure falls back to the older list only when nothing came; its first error is shown', async () => {
    const cases = [
      // [failures, voices expected, speech status line]
      [[['GET /v2/voices', '500-message']], 450, ''],
      [[['GET /v2/voices', '500-message'], ['GET /v1/voices', '500-text']], 0, 'ElevenLabs meldet: Something went wrong on our side.'],
      [[[(r) => r.path === '/v2/voices' && r.query.next_page_token === '200', '500-text']], 200, ''],
    ];
    for (const [fails, count, line] of cases) {
      const el = new FakeElevenLabs({ voices: manyVoices(450) });
      for (const [m, kind] of fails) el.fail(m, kind);
      const s = await openWith({ el });
      await until(async () => (await s.page.evaluate(() => MINE.length)) === count && (count || (await msgOf(s.page, 'msg')).text));
      await s.page.waitForTimeout(100);
      assert.equal((await msgOf(s.page, 'msg')).text, line, JSON.stringify(fails.map((f) => f[1])));
      assert.equal(s.el.calls('GET /v1/voices').length, count === 200 ? 0 : 1);
      await s.close();
    }
  });

  test('a late answer of an earlier load never replaces the newest list', async () => {
    const s = await openWith();
    await voicesLoaded(s);
    let taken = false;
    const release = s.el.hold((r) => r.path === '/v2/voices' && !taken && (taken = true));
    const older = s.page.evaluate(() => loadMine());
    await until(() => taken);
    s.el.state.voices = manyVoices(7);
    await s.page.evaluate(() => loadMine());
    release();
    await older;
    assert.equal(await s.page.evaluate(() => MINE.length), 7);
    await s.close();
  });

  test('a new user gets the house voice, else one of their own making, else the first', async () => {
    const A = ownVoice('vA', 'Sprecher A', 'premade', {});
    const V = ownVoice('vV', 'VELNA Studio', 'premade', {});
    const K = ownVoice('vK', 'Mein Klon', 'cloned', {});
    const B = ownVoice('vB', 'Sprecher B', 'premade', {});
    const table = [
      [[A, V, K], null, 'VELNA Studio'],
      [[A, K], null, 'Mein Klon'],
      [[A, B], null, 'Sprecher A'],
      [[A, V, K], { voice_id: 'gone', name: 'Alte Stimme' }, 'Alte Stimme'],
    ];
    for (const [voices, stored, want] of table) {
      const s = await openWith({ fake: { voices }, storage: stored ? { 'snl-voice': stored } : {} });
      await voicesLoaded(s);
      await s.page.waitForTimeout(50);
      assert.deepEqual(await s.page.evaluate(() => [VOICE && VOICE.name, $('curName').textContent, $('msg').textContent]), [want, want, ''], want);
      await s.close();
    }
  });

  test('the chosen voice takes the service\'s settings, preview and labels without being stored again', async () => {
    const el = new FakeElevenLabs();
    el.state.voices[1].settings = { stability: 0.3, similarity_boost: 0.4 };
    const stored = { voice_id: 'vBernd02', name: 'Bernd', labels: {}, preview_url: 'https://old.test/x.mp3' };
    const s = await openWith({ el, storage: { 'snl-voice': stored } });
    await until(() => s.page.evaluate(() => VOICE.preview_url !== 'https://old.test/x.mp3'));
    assert.deepEqual(await s.page.evaluate(() => [VOICE.settings, $('curMeta').textContent, JSON.parse(localStorage.getItem('snl-voice')).preview_url]),
      [{ stability: 0.3, similarity_boost: 0.4 }, 'Männlich · Mittel · Deutsch · Werbung · ElevenLabs', 'https://old.test/x.mp3']);
    await s.close();
  });
});

describe('own-voice search and filters', () => {
  const mine = [
    { voice_id: 'n1', name: 'Erzähler', labels: { use_case: 'narrative_story', gender: 'male' } },
    { voice_id: 'n2', name: 'Sprecherin', labels: { use_case: 'narration', gender: 'female', age: 'young' } },
    { voice_id: 'n3', name: 'Englisch', labels: { language: 'en', descriptive: 'warm' }, verified_languages: [{ language: 'de' }] },
    { voice_id: 'n4', name: 'Oben', gender: 'female', age: 'old', language: 'fr', use_case: 'social_media' },
    { voice_id: 'n5', name: 'Leer', description: 'Ruhig und Tief', labels: { gender: '' } },
  ];
  const table = [
    // [search, { filter id: value }, names shown]
    ['', {}, ['Erzähler', 'Sprecherin', 'Englisch', 'Oben', 'Leer']],
    ['warm', {}, ['Englisch']],
    ['  WARM ', {}, ['Englisch']],
    ['ruhig und', {}, ['Leer']],
    ['sprech', {}, ['Sprecherin']],
    ['', { fUse: 'narrative_story' }, ['Erzähler']],
    ['', { fUse: 'social_media' }, ['Oben']],
    ['', { fLang: 'de' }, ['Englisch']],
    ['', { fLang: 'fr' }, ['Oben']],
    ['', { fGender: 'female' }, ['Sprecherin', 'Oben']],
    ['', { fGender: 'female', fAge: 'old' }, ['Oben']],
    ['erz', { fGender: 'female' }, []],
  ];

  test('a table of searches and filters', async () => {
    const s = await openWith({ fake: { voices: mine.map((v) => ({ ...v, preview_url: '' })) } });
    await voicesLoaded(s);
    await openVoices(s);
    for (const [q, filters, want] of table) {
      await s.page.evaluate(([q, f]) => {
        for (const id of ['fGender', 'fAge', 'fLang', 'fUse']) $(id).value = f[id] || '';
        $('vq').value = q;
        drawVoices();
      }, [q, filters]);
      assert.deepEqual(await rowNames(s), want, `${q} ${JSON.stringify(filters)}`);
    }
    await s.page.evaluate(() => { $('fGender').value = 'neutral'; drawVoices(); });
    assert.equal(await s.page.textContent('#vlist .empty'), 'Keine passende Stimme. Schau in der Bibliothek.');
    await s.close();
  });

  test('typing filters the own voices at once; sort shows only in the library tab', async () => {
    const s = await openWith({ clock: true });
    await voicesLoaded(s);
    await openVoices(s);
    assert.equal(await s.page.isVisible('#fSort'), false);
    await s.page.fill('#vq', 'bern');
    await s.page.clock.runFor(1);
    assert.deepEqual(await rowNames(s), ['Bernd']);
    assert.equal(await s.page.isVisible('#vMore'), false);
    await s.close();
  });
});

describe('library', () => {
  test('the query string and the search delay on the clock; filters query at once', async () => {
    const s = await openWith({ clock: true });
    await voicesLoaded(s);
    await openVoices(s, 'lib');
    await until(() => s.page.evaluate(() => LIB.length === 30));
    const url = (r) => r.url.split('?')[1];
    assert.equal(url(s.el.last('GET /v1/shared-voices')), 'page_size=30&page=0&sort=trending');
    assert.equal(await s.page.isVisible('#fSort'), true);
    await s.page.type('#vq', 'war');
    await s.page.clock.runFor(300);
    await s.page.type('#vq', 'm');
    await s.page.clock.runFor(449);
    assert.equal(s.el.calls('GET /v1/shared-voices').length, 1, 'not before 450 ms after the last keystroke');
    await s.page.clock.runFor(1);
    await until(() => s.el.calls('GET /v1/shared-voices').length === 2);
    assert.equal(url(s.el.last('GET /v1/shared-voices')), 'page_size=30&page=0&sort=trending&search=warm');
    await s.page.selectOption('#fSort', 'created_date');
    await s.page.selectOption('#fUse', 'social_media');
    await s.page.selectOption('#fGender', 'female');
    await until(() => s.el.calls('GET /v1/shared-voices').length === 5);
    assert.equal(url(s.el.last('GET /v1/shared-voices')), 'page_size=30&page=0&sort=created_date&search=warm&gender=female&use_cases=social_media');
    await s.close();
  });

  test('an answer of a superseded query never mixes into the newest', async () => {
    const s = await openWith();
    await voicesLoaded(s);
    const release = s.el.hold((r) => r.path === '/v1/shared-voices' && r.query.gender === 'male');
    await openVoices(s, 'lib');
    await s.page.selectOption('#fGender', 'male');
    await until(() => s.el.calls('GET /v1/shared-voices').length === 2);
    await s.page.selectOption('#fGender', 'female');
    await s.page.waitForFunction(() => LIB.length > 0 && LIB.every((v) => v.gender === 'female'));
    release();
    await s.page.waitForTimeout(300);
    const got = await s.page.evaluate(() => [LIB.length, LIB.every((v) => v.gender === 'female'), LIBPAGE, $('vmsg').textContent]);
    assert.deepEqual(got, [25, true, 1, '']);
    assert.equal((await rowNames(s)).length, 25);
    await s.close();
  });

  test('pages accumulate behind "Mehr laden", a double press asks once, and the end hides it', async () => {
    const s = await openWith();
    await voicesLoaded(s);
    await openVoices(s, 'lib');
    await s.page.waitForFunction(() => LIB.length === 30 && !$('vMore').hidden);
    const release = s.el.hold('GET /v1/shared-voices');
    await s.page.click('#vMore');
    await s.page.click('#vMore');
    release();
    await s.page.waitForFunction(() => LIB.length === 60);
    await s.page.waitForTimeout(200);
    assert.deepEqual(s.el.calls('GET /v1/shared-voices').map((r) => r.query.page), ['0', '1']);
    await s.page.click('#vMore');
    await s.page.waitForFunction(() => LIB.length === 75 && $('vMore').hidden);
    const names = await rowNames(s);
    assert.equal(new Set(names).size, 75);
    // Switching tabs keeps the pages; the more button belongs to the library only.
    await s.page.click('#v-voices .tab[data-t=mine]');
    assert.equal(await s.page.isVisible('#vMore'), false);
    await s.page.click('#v-voices .tab[data-t=lib]');
    assert.equal((await rowNames(s)).length, 75);
    assert.equal(s.el.calls('GET /v1/shared-voices').length, 3);
    await s.close();
  });

  test('a failed page keeps what is loaded and a retry asks the same page; an empty answer says so', async () => {
    const s = await openWith();
    await voicesLoaded(s);
    await openVoices(s, 'lib');
    await s.page.waitForFunction(() => LIB.length === 30);
    s.el.fail('GET /v1/shared-voices', '500-message', 1);
    await s.page.click('#vMore');
    await s.page.waitForFunction(() => $('vmsg').classList.contains('err'));
    assert.deepEqual([(await rowNames(s)).length, await s.page.isVisible('#vMore')], [30, true]);
    await s.page.click('#vMore');
    await s.page.waitForFunction(() => LIB.length === 60);
    assert.deepEqual(s.el.calls('GET /v1/shared-voices').map((r) => r.query.page), ['0', '1', '1']);
    s.el.state.library = [];
    await s.page.fill('#vq', 'nichts');
    await s.page.waitForSelector('#vlist .empty');
    assert.equal(await s.page.textContent('#vlist .empty'), 'Keine Stimmen gefunden.');
    assert.equal(await s.page.isVisible('#vMore'), false);
    await s.close();
  });
});

describe('favourites', () => {
  test('stars survive a reload; unstarring removes the row only in the favourites tab', async () => {
    const s = await openWith();
    await voicesLoaded(s);
    await openVoices(s);
    await s.page.click('#vlist .vrow[data-id=vBernd02] .star');
    await s.page.click('#vlist .vrow[data-id=vAnnaDe01] .star');
    await s.page.click('#v-voices .tab[data-t=lib]');
    await s.page.waitForSelector('#vlist .vrow[data-id=lib004]');
    await s.page.click('#vlist .vrow[data-id=lib004] .star');
    assert.deepEqual(Object.keys(JSON.parse((await storageOf(s.page))['snl-fav'])), ['vBernd02', 'vAnnaDe01', 'lib004']);
    await s.page.click('#v-voices .tab[data-t=fav]');
    await s.reload();
    await voicesLoaded(s);
    await openVoices(s);
    assert.deepEqual(await rowNames(s), ['Bernd', 'Anna', 'Bibliothek 4'], 'the favourites tab is restored');
    assert.equal(await s.page.textContent('#vlist .vrow[data-id=lib004] .act .btn'), 'Verwenden');
    assert.equal(await s.page.getAttribute('#vlist .vrow[data-id=lib004] .act .btn', 'title'), 'Zu deinen Stimmen hinzufügen und auswählen');
    await s.page.click('#vlist .vrow[data-id=vBernd02] .star');
    assert.deepEqual(await rowNames(s), ['Anna', 'Bibliothek 4']);
    await s.page.click('#v-voices .tab[data-t=mine]');
    await s.page.click('#vlist .vrow[data-id=vAnnaDe01] .star');
    assert.equal(await s.page.$eval('#vlist .vrow[data-id=vAnnaDe01] .star', (b) => b.classList.contains('on')), false);
    assert.equal((await rowNames(s)).length, 3, 'the own row stays');
    await s.close();
  });

  test('an unreadable store counts as none and the next star writes a fresh one', async () => {
    const s = await openWith({ storage: { 'snl-fav': '{kaputt', 'snl-tab': 'fav' } });
    await voicesLoaded(s);
    await openVoices(s);
    assert.equal(await s.page.textContent('#vlist .empty'), 'Noch keine Favoriten. Klick bei einer Stimme auf den Stern.');
    await s.page.click('#v-voices .tab[data-t=mine]');
    await s.page.click('#vlist .vrow[data-id=vBernd02] .star');
    assert.deepEqual(Object.keys(JSON.parse((await storageOf(s.page))['snl-fav'])), ['vBernd02']);
    assert.deepEqual(s.errors, []);
    await s.close();
  });
});

describe('rows', () => {
  test('names, descriptions and labels are text; previews load only when pressed', async () => {
    const evil = '<img src=x onerror="window.__pwned=1">';
    const voices = [
      { ...ownVoice('vEvil', evil, 'cloned', { accent: '<b>fett</b>', description: '<i>kursiv</i>' }), description: '' },
      { ...ownVoice('vNoPrev', 'Ohne Probe', 'premade', {}), preview_url: '' },
    ];
    const s = await openWith({ fake: { voices } });
    await voicesLoaded(s);
    await openVoices(s);
    const row = await s.page.$eval('#vlist .vrow[data-id=vEvil]', (r) => ({
      name: r.querySelector('.nm b').textContent, desc: r.querySelector('.nm p').textContent,
      pills: [...r.querySelectorAll('.pill')].map((p) => p.textContent), markup: r.querySelectorAll('img, i, .nm b b').length,
    }));
    assert.deepEqual(row, { name: evil, desc: '<i>kursiv</i>', pills: ['<b>fett</b>', 'Geklont'], markup: 0 });
    assert.deepEqual(await s.page.$eval('#vlist .vrow[data-id=vNoPrev] .play', (b) => [b.disabled, b.title, b.style.opacity, b.getAttribute('aria-label')]),
      [true, 'Keine Hörprobe', '0.35', 'Hörprobe']);
    await s.page.waitForTimeout(200);
    const previews = () => s.el.requests.filter((r) => r.host === 'storage.elevenlabs.test').length;
    assert.equal(previews(), 0, 'nothing fetched before a press');
    await s.page.click('#vlist .vrow[data-id=vEvil] .play');
    await until(() => previews() === 1);
    assert.equal(await s.page.evaluate(() => window.__pwned), undefined);
    await s.close();
  });

  test('choosing returns to the view the browser was opened from', async () => {
    const s = await openWith({ storage: { 'snl-voice': { voice_id: 'vAnnaDe01', name: 'Anna' } } });
    await voicesLoaded(s);
    for (const [from, button] of [['tts', '#pickVoice'], ['sts', '#sPick']]) {
      await s.page.click(`.side .nav[data-v=${from}]`);
      await s.page.click(button);
      assert.equal(await visibleView(s.page), 'voices');
      assert.deepEqual(await s.page.$eval('#vlist .vrow.sel', (r) => [r.dataset.id, r.querySelector('.act .btn').textContent, r.querySelector('.act .btn').className]),
        ['vAnnaDe01', 'Gewählt', 'btn']);
      await s.page.click('#vlist .vrow[data-id=vBernd02] .act .btn');
      assert.equal(await visibleView(s.page), from);
      assert.deepEqual(await s.page.evaluate(() => [VOICE.voice_id, $('sName').textContent, $('msg').textContent]), ['vBernd02', 'Bernd', 'Stimme „Bernd“ gewählt.']);
      await s.page.evaluate(() => setVoice(MINE[0], true));
    }
    await s.close();
  });
});

describe('adding a library voice', () => {
  test('adds, puts it first among the own voices, chooses it and goes back', async () => {
    const s = await openWith();
    await voicesLoaded(s);
    await openVoices(s, 'lib');
    await s.page.waitForSelector('#vlist .vrow[data-id=lib002]');
    await s.page.click('#vlist .vrow[data-id=lib002] .act .btn');
    await s.page.waitForFunction(() => VIEW === 'tts');
    const add = s.el.last('POST /v1/voices/add');
    assert.deepEqual([add.path, add.json], ['/v1/voices/add/owner2/lib002', { new_name: 'Bibliothek 2' }]);
    assert.deepEqual(await s.page.evaluate(() => [MINE[0].voice_id, MINE[0].lib, VOICE.voice_id, $('vmsg').textContent, $('vmsg').className]),
      ['lib002', false, 'lib002', '✓ „Bibliothek 2“ ist jetzt bei deinen Stimmen.', 'msg ok']);
    await openVoices(s, 'lib');
    assert.equal(await s.page.textContent('#vlist .vrow[data-id=lib002] .act .btn'), 'Gewählt');
    await s.close();
  });

  test('refusals: the slots sentence only for voice slots, else the client\'s sentence', async () => {
    const refusal = (status, message) => ({ status, body: JSON.stringify({ detail: { status: 'refused', message } }) });
    const table = [
      [refusal(400, 'You have reached your maximum amount of custom voices (30 / 30).'), 'Deine Stimmen-Plätze bei ElevenLabs sind voll. Bitte dort eine Stimme entfernen.'],
      [refusal(400, 'No free voice slots left.'), 'Deine Stimmen-Plätze bei ElevenLabs sind voll. Bitte dort eine Stimme entfernen.'],
      [refusal(400, 'Voice limit reached for your tier.'), 'Deine Stimmen-Plätze bei ElevenLabs sind voll. Bitte dort eine Stimme entfernen.'],
      [refusal(429, 'Rate limit exceeded, try again later.'), 'ElevenLabs meldet: Rate limit exceeded, try again later.'],
      [refusal(400, 'The text exceeds the character limit.'), 'ElevenLabs meldet: The text exceeds the character limit.'],
      ['500-message', 'ElevenLabs meldet: Something went wrong on our side.'],
    ];
    const s = await openWith();
    await voicesLoaded(s);
    await openVoices(s, 'lib');
    await s.page.waitForSelector('#vlist .vrow[data-id=lib003]');
    for (const [kind, text] of table) {
      s.el.fail('POST /v1/voices/add', kind, 1);
      await s.page.click('#vlist .vrow[data-id=lib003] .act .btn');
      await s.page.waitForFunction(() => $('vmsg').classList.contains('err'));
      assert.deepEqual(await msgOf(s.page, 'vmsg'), { text, cls: 'msg err' });
      assert.deepEqual(await s.page.evaluate(() => [VIEW, $('vlist').querySelector('[data-id=lib003] .act .btn').disabled, MINE.some((v) => v.voice_id === 'lib003')]),
        ['voices', false, false]);
      await s.page.evaluate(() => say($('vmsg'), ''));
    }
    await s.close();
  });
});

test('a first-time user\'s road: key entered, a voice chosen in the browser, a run, a result row', async () => {
  const s = await bench.open({ el: new FakeElevenLabs({ voices: [] }) });
  s.el.state.voices = manyVoices(5).slice(0, 2);
  const form = s.page.locator('#setup .kform');
  await form.locator('.kp').selectOption('elevenlabs');
  await form.locator('.kk').fill(FAKE_KEY);
  await form.locator('.kgo').click();
  await s.page.waitForFunction(() => !$('app').hidden && MINE.length === 2, null, { timeout: 5000 });
  await s.page.click('#pickVoice');
  await s.page.click('#vlist .vrow[data-id=vBernd02] .act .btn');
  assert.equal(await visibleView(s.page), 'tts');
  await s.page.fill('#txt', 'Hallo, das ist meine erste Sprachausgabe.');
  await s.page.click('#go');
  await s.page.click('.cmodal .cyes');
  await s.page.waitForSelector('#res .item');
  await s.page.waitForFunction(() => /✓/.test($('msg').textContent));
  assert.match(await s.page.textContent('#res .item .mid span'), /^Bernd · /);
  assert.equal(s.el.last('POST /v1/text-to-speech').path, '/v1/text-to-speech/vBernd02');
  await s.close();
});

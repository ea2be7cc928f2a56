// The generation history against the fake service: pages of 25 to the end, the row's
// facts, audio fetched once on play or save, failures, and a change of key.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { FAKE_KEY, FakeElevenLabs, keyEntry, startBench } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

// 11.12.25, 03:44 in Berlin.
const UNIX = Date.UTC(2025, 11, 11, 2, 44) / 1000;

function item(i, more = {}) {
  return {
    history_item_id: `h${String(i).padStart(4, '0')}`, voice_name: 'Anna', model_id: 'eleven_multilingual_v2',
    text: `Eintrag Nummer ${i} mit etwas Text`, date_unix: UNIX, character_count_change_from: 1000, character_count_change_to: 2234, ...more,
  };
}

async function openHistory(items, opts = {}) {
  const el = new FakeElevenLabs();
  el.state.history = items;
  const s = await bench.open({ key: true, el, ...opts });
  await s.page.waitForFunction(() => $('model').options.length > 0);
  await s.page.click('.side .nav[data-v=history]');
  return s;
}

const rows = (s) => s.page.$$eval('#hist .item', (r) => r.map((x) => [x.querySelector('b').textContent, x.querySelector('.mid span').textContent]));
const settled = (s) => s.page.waitForFunction(() => !$('hmsg').querySelector('.fw-busy'));
const listCalls = (s) => s.el.calls('GET /v1/history').filter((r) => r.path === '/v1/history');

describe('history', () => {
  test('pages of 25 to the end, each page once even when "Mehr laden" is pressed twice', async () => {
    const s = await openHistory(Array.from({ length: 60 }, (_, i) => item(i)));
    await settled(s);
    assert.equal((await rows(s)).length, 25);
    assert.equal(await s.page.isVisible('#hMore'), true);
    const release = s.el.hold('GET /v1/history');
    await s.page.click('#hMore');
    await s.page.click('#hMore');
    release();
    await s.page.waitForFunction(() => $('hist').children.length === 50);
    await s.page.waitForTimeout(200);
    assert.equal((await rows(s)).length, 50);
    await s.page.click('#hMore');
    await s.page.waitForFunction(() => $('hist').children.length === 60 && $('hMore').hidden);
    assert.deepEqual(listCalls(s).map((r) => r.query), [
      { page_size: '25' }, { page_size: '25', start_after_history_item_id: 'h0024' }, { page_size: '25', start_after_history_item_id: 'h0049' },
    ]);
    const ids = await s.page.$$eval('#hist .item b', (bs) => bs.map((b) => b.textContent));
    assert.equal(new Set(ids).size, 60);
    // A second visit asks nothing.
    await s.page.click('.side .nav[data-v=tts]');
    await s.page.click('.side .nav[data-v=history]');
    assert.equal(listCalls(s).length, 3);
    await s.close();
  });

  test('titles and facts: model names, the short date, credits only when spent', async () => {
    const long = 'x'.repeat(130);
    const s = await openHistory([
      item(1),
      item(2, { text: long, model_id: 'eleven_english_sts_v2', character_count_change_to: 1000 }),
      item(3, { text: '', voice_name: '', character_count_change_from: 5000, character_count_change_to: 10 }),
      item(4, { date_unix: undefined, character_count_change_from: undefined, character_count_change_to: 7 }),
    ]);
    await settled(s);
    assert.deepEqual(await rows(s), [
      ['Eintrag Nummer 1 mit etwas Text', 'Anna · Eleven Multilingual v2 · 11.12.25, 03:44 · 1.234 Credits'],
      ['x'.repeat(110), 'Anna · eleven english sts v2 · 11.12.25, 03:44'],
      ['Ohne Text', 'Eleven Multilingual v2 · 11.12.25, 03:44'],
      ['Eintrag Nummer 4 mit etwas Text', 'Anna · Eleven Multilingual v2 · 7 Credits'],
    ]);
    assert.deepEqual(await s.page.evaluate(() => [$('hmsg').textContent, $('hMore').hidden]), ['', true]);
    await s.close();
  });

  test('an account without generations', async () => {
    const s = await openHistory([]);
    await s.page.waitForSelector('#hist .empty');
    assert.equal(await s.page.textContent('#hist .empty'), 'Noch nichts erzeugt.');
    assert.equal(await s.page.isVisible('#hMore'), false);
    await s.close();
  });

  test('an answer without a last id continues after the last item shown', async () => {
    const items = Array.from({ length: 30 }, (_, i) => item(i));
    const el = new FakeElevenLabs();
    el.state.history = items;
    el.fail('GET /v1/history', { status: 200, body: JSON.stringify({ history: items.slice(0, 25), has_more: true }) }, 1);
    const s = await bench.open({ key: true, el });
    await s.page.click('.side .nav[data-v=history]');
    await settled(s);
    await s.page.click('#hMore');
    await s.page.waitForFunction(() => $('hist').children.length === 30);
    assert.equal(listCalls(s).at(-1).query.start_after_history_item_id, 'h0024');
    await s.close();
  });

  test('audio is fetched once for play and save; the MP3 keeps the service\'s bytes under its name', async () => {
    const s = await openHistory([item(1, { text: 'Grüße aus Köln, schön dass du da bist' }), item(2, { text: '', voice_name: '' })]);
    await settled(s);
    const audioCalls = () => s.el.calls('GET /v1/history/').filter((r) => r.path.endsWith('/audio'));
    await s.page.waitForTimeout(200);
    assert.equal(audioCalls().length, 0, 'nothing fetched before a press');
    await s.page.click('#hist .item:nth-child(1) .play');
    await s.page.waitForFunction(() => $('hist').querySelector('.play.on'));
    const [dl] = await Promise.all([s.page.waitForEvent('download'), s.page.click('#hist .item:nth-child(1) .dl .btn')]);
    assert.equal(dl.suggestedFilename(), 'Sonnelo_Anna_Grusse_aus_Koln_schon_dass.mp3');
    assert.deepEqual(readFileSync(await dl.path()), Buffer.from(audioCalls()[0].response.body));
    assert.equal(audioCalls().length, 1);
    const [dl2] = await Promise.all([s.page.waitForEvent('download'), s.page.click('#hist .item:nth-child(2) .dl .btn')]);
    assert.equal(dl2.suggestedFilename(), 'Sonnelo_Stimme_Voiceover.mp3');
    await s.close();
  });

  test('failures: a failed save says so and the next press fetches again; a failed page keeps its rows', async () => {
    const s = await openHistory(Array.from({ length: 30 }, (_, i) => item(i)));
    await settled(s);
    s.el.fail((r) => r.path.endsWith('/audio'), '500-message', 1);
    await s.page.click('#hist .item:nth-child(1) .dl .btn');
    await s.page.waitForFunction(() => $('hmsg').classList.contains('err'));
    assert.equal(await s.page.textContent('#hmsg'), 'ElevenLabs meldet: Something went wrong on our side.');
    const [dl] = await Promise.all([s.page.waitForEvent('download'), s.page.click('#hist .item:nth-child(1) .dl .btn')]);
    assert.match(dl.suggestedFilename(), /^Sonnelo_Anna_Eintrag_Nummer_0_mit_etwas\.mp3$/);
    s.el.fail('GET /v1/history', '500-text', 1);
    await s.page.click('#hMore');
    await s.page.waitForFunction(() => $('hmsg').classList.contains('err'));
    assert.deepEqual([(await rows(s)).length, await s.page.isVisible('#hMore')], [25, true]);
    await s.page.click('#hMore');
    await s.page.waitForFunction(() => $('hist').children.length === 30);
    assert.deepEqual(listCalls(s).slice(1).map((r) => r.query.start_after_history_item_id), ['h0024', 'h0024']);
    await s.close();
  });

  test('a failed first page offers no second attempt', async () => {
    const el = new FakeElevenLabs();
    el.fail('GET /v1/history', '401');
    const s = await bench.open({ key: true, el });
    await s.page.click('.side .nav[data-v=history]');
    await s.page.waitForFunction(() => $('hmsg').classList.contains('err'));
    assert.deepEqual(await s.page.evaluate(() => [$('hmsg').textContent, $('hMore').hidden]), ['Der ElevenLabs-Key wurde abgelehnt.', true]);
    await s.close();
  });

  test('after the key in use changes, the next visit loads the new account\'s history', async () => {
    const OTHER = 'sk_other0123456789abcdef0123456789abcdef0123456789';
    const el = new FakeElevenLabs({ keys: [FAKE_KEY, OTHER] });
    el.state.history = [item(1)];
    const s = await bench.open({ keys: [keyEntry(), keyEntry(OTHER, 'elevenlabs', 'Zweites Konto')], el });
    await s.page.click('.side .nav[data-v=history]');
    await s.page.waitForFunction(() => $('hist').children.length === 1);
    el.state.history = [item(7), item(8)];
    // The key in use is deleted, so the second one takes over.
    await s.page.click('.side .nav[data-v=keys]');
    await s.page.click('#keys .krow .del');
    await s.page.click('.side .nav[data-v=history]');
    await s.page.waitForFunction(() => $('hist').children.length === 2);
    assert.equal(listCalls(s).at(-1).headers['xi-api-key'], OTHER);
    assert.deepEqual((await rows(s)).map((r) => r[0]), ['Eintrag Nummer 7 mit etwas Text', 'Eintrag Nummer 8 mit etwas Text']);
    await s.close();
  });
});

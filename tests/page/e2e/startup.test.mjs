// Start-up: the setup screen without an ElevenLabs key, the studio with one and
// the user's last settings restored; back to setup when the last key goes.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { FAKE_KEY, OPENAI_KEY, keyEntry, shot, startBench, storageOf, until, visibleView } from './bench/index.mjs';

let bench;
before(async () => { bench = await startBench(); });
after(async () => { await bench?.close(); });

const shown = (page) => page.evaluate(() => ({ setup: !$('setup').hidden, app: !$('app').hidden }));

// The restored state of the controls the start-up sets.
function restored(page) {
  return page.evaluate(() => ({
    txt: $('txt').value,
    fmt: segVal('fmt'),
    pressed: [...$('fmt').children].map((b) => b.getAttribute('aria-pressed')),
    norm: $('norm').value,
    seed: $('seed').value,
    tabs: [...document.querySelectorAll('#v-voices .tab.on')].map((b) => b.dataset.t),
    TAB: typeof TAB === 'undefined' ? null : TAB,
  }));
}

describe('without an ElevenLabs key', () => {
  test('the setup screen, with the texts, steps and picture of this app', async () => {
    for (const keys of [null, [keyEntry(OPENAI_KEY, 'openai', 'OpenAI')]]) {
      const s = await bench.open({ keys: keys ?? undefined });
      assert.deepEqual(await shown(s.page), { setup: true, app: false });
      const got = await s.page.evaluate(() => {
        const w = $('setup');
        const a = w.querySelector('ol a');
        return {
          icon: w.querySelector('img.icon').getAttribute('src'),
          title: w.querySelector('h2').textContent,
          text: w.querySelector('h2 + p').textContent,
          steps: [...w.querySelectorAll('ol > li')].map((li) => li.textContent),
          link: [a.textContent, a.href, a.target, a.rel],
        };
      });
      assert.deepEqual(got, {
        icon: '../assets/appicons/sonnelo-512.png',
        title: 'ElevenLabs-Key eingeben',
        text: 'Sonnelo läuft mit deinem eigenen ElevenLabs-Konto. Einmal den Key eingeben, fertig.',
        steps: [
          'Bei elevenlabs.io anmelden.',
          'Profil › API Keys › „Create API Key“ und alle Rechte erlauben (Text to Speech, Voices, Voice Generation, History, User).',
          'Key hier einfügen (beginnt mit sk_), fertig.',
        ],
        link: ['elevenlabs.io', 'https://elevenlabs.io/', '_blank', 'noopener noreferrer'],
      });
      assert.equal(s.el.calls('/v1/').length, 0, 'no account request without a key');
      assert.deepEqual(s.errors, []);
      await s.close();
    }
  });

  test('the first key saved there opens the studio 700 ms later', async () => {
    const s = await bench.open({ clock: true, storage: { 'snl-text': 'Gespeicherter Text' } });
    await s.page.clock.pauseAt(Date.now() + 60000);
    await s.page.fill('#setup .kk', FAKE_KEY);
    await s.page.click('#setup .kgo');
    // The page's timers are paused, so poll from here.
    await until(async () => /✓/.test(await s.page.textContent('#setup .kform .msg')));
    await s.page.clock.runFor(690);
    assert.deepEqual(await shown(s.page), { setup: true, app: false });
    await s.page.clock.runFor(20);
    assert.deepEqual(await shown(s.page), { setup: false, app: true });
    assert.equal((await restored(s.page)).txt, 'Gespeicherter Text');
    assert.equal(await visibleView(s.page), 'tts');
    await s.close();
  });
});

describe('with an ElevenLabs key', () => {
  test('the studio with text, format, normalisation, seed and the favourites tab restored', async () => {
    const s = await bench.open({
      key: true,
      storage: { 'snl-text': 'Hallo <b>Welt</b> & "du"', 'snl-fmt': 'mp3', 'snl-norm': 'off', 'snl-seed': '12345', 'snl-tab': 'fav', 'snl-q-mp3': 'mp3_44100_128' },
    });
    assert.deepEqual(await shown(s.page), { setup: false, app: true });
    const got = await restored(s.page);
    assert.deepEqual({ ...got, TAB: undefined }, { txt: 'Hallo <b>Welt</b> & "du"', fmt: 'mp3', pressed: ['false', 'true'], norm: 'off', seed: '12345', tabs: ['fav'], TAB: undefined });
    if (got.TAB !== null) assert.equal(got.TAB, 'fav');
    if (await s.page.evaluate(() => typeof fillQual === 'function')) {
      await s.page.waitForFunction(() => $('qual').options.length > 0);
      assert.equal(await s.page.inputValue('#qual'), 'mp3_44100_128', 'quality of the stored container');
    }
    assert.equal(await visibleView(s.page), 'tts');
    assert.equal(await s.page.evaluate(() => document.querySelectorAll('#keys .krow').length), 1);
    await s.page.waitForFunction(() => document.activeElement === $('txt'));
    await until(() => s.el.calls('GET /v1/user/subscription').length);
    assert.deepEqual(s.errors, []);
    await s.close();
  });

  // storage, then what the controls show: a value no control offers is left out.
  const CASES = [
    [{}, { txt: '', fmt: 'wav', norm: 'auto', seed: '', tabs: ['mine'] }],
    [{ 'snl-tab': 'lib', 'snl-fmt': 'wav' }, { txt: '', fmt: 'wav', norm: 'auto', seed: '', tabs: ['mine'] }],
    [{ 'snl-fmt': 'flac', 'snl-norm': 'maybe' }, { txt: '', fmt: 'wav', norm: 'auto', seed: '', tabs: ['mine'] }],
    [{ 'snl-voice': '{nicht json', 'snl-text': 'x' }, { txt: 'x', fmt: 'wav', norm: 'auto', seed: '', tabs: ['mine'] }],
    [{ 'snl-voice': 'null', 'snl-norm': 'on' }, { txt: '', fmt: 'wav', norm: 'on', seed: '', tabs: ['mine'] }],
  ];
  test('missing, unknown and broken stored values', async () => {
    for (const [storage, want] of CASES) {
      const s = await bench.open({ key: true, storage });
      const got = await restored(s.page);
      assert.deepEqual({ txt: got.txt, fmt: got.fmt, norm: got.norm, seed: got.seed, tabs: got.tabs }, want, JSON.stringify(storage));
      assert.deepEqual(s.errors, [], JSON.stringify(storage));
      await s.close();
    }
  });

  test('deleting the last ElevenLabs key returns to setup and keeps the other keys', async () => {
    const other = keyEntry(OPENAI_KEY, 'openai', 'OpenAI');
    const s = await bench.open({ keys: [keyEntry(FAKE_KEY), other] });
    await s.page.click('.side .nav[data-v=keys]');
    await s.page.click('#keys .krow:not(.other) .del');
    assert.deepEqual(await shown(s.page), { setup: true, app: false });
    const keys = JSON.parse((await storageOf(s.page))['fw-api-keys']);
    assert.deepEqual(keys.map((k) => k.p), ['openai']);
    await s.close();
  });

  test('a screenshot of the studio at 1440 x 900 for the reviewer', async () => {
    const s = await bench.open({ key: true, storage: { 'snl-text': 'Willkommen bei Sonnelo. Dieser Text wird gleich zu einem Voiceover.' } });
    await s.page.waitForFunction(() => !$('bal').hidden);
    await shot(s.page, 'studio-chromium-1440x900');
    await s.close();
  });
});

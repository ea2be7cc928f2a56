// File names, titles and the duration text of result rows, and the wait for a duration.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { evalIn, loadPage } from './page-scope.mjs';

const page = loadPage(['2-shell/00-kit.js', '3-speech/55-results.js']);

test('slug makes a short file-safe text', () => {
  const table = [
    ['', 'Voiceover'], ['?!… —', 'Voiceover'], [null, 'Voiceover'], [undefined, 'Voiceover'],
    ['Straße', 'Strasse'], ['Über 1.000 Ärzte', 'Uber_1_000_Arzte'],
    ["Jörg's Straße — Nr. 5", 'Jorg_s_Strasse_Nr_5'], ['ﬁle² Café', 'file2_Cafe'],
    ['_x_', 'x'], ['__x__', '_x_'], ['Привет мир', 'Voiceover'], ['Ça va? Œuvre', 'Ca_va_uvre'],
    ['a'.repeat(40), 'a'.repeat(32)], ['abcdefghijklmnopqrstuvwxyz01234 5', 'abcdefghijklmnopqrstuvwxyz01234_'],
    ['../../etc/passwd', 'etc_passwd'], ['a:b\\c/d', 'a_b_c_d'],
  ];
  for (const [input, want] of table) assert.equal(page.slug(input), want, JSON.stringify(input));
});

test('file base names: voice, first five words, page-wide number', () => {
  const base = (voice, text, n) => evalIn(page, `resultBase(${JSON.stringify(voice)}, ${JSON.stringify(text)}, ${n})`);
  const table = [
    ['Erzähler', 'Willkommen zu unserem neuen Produktvideo, heute zeigen wir', 1, 'Sonnelo_Erzahler_Willkommen_zu_unserem_neuen_Prod_01'],
    ['Anna', '  Hallo\n\tWelt  ', 9, 'Sonnelo_Anna_Hallo_Welt_09'],
    ['Anna', 'eins zwei drei vier fünf sechs', 99, 'Sonnelo_Anna_eins_zwei_drei_vier_funf_99'],
    ['', '!!!', 100, 'Sonnelo_Voiceover_Voiceover_100'],
    ['Ω', 'Hallo', 1234, 'Sonnelo_Voiceover_Hallo_1234'],
  ];
  for (const [voice, text, n, want] of table) assert.equal(base(voice, text, n), want);
});

test('titles keep 90 characters, durations show tenths rounded half up', () => {
  const title = (t) => evalIn(page, `resultTitle(${JSON.stringify(t)})`);
  assert.equal(title('x'.repeat(90)), 'x'.repeat(90));
  assert.equal(title('x'.repeat(91)), 'x'.repeat(90) + ' …');
  const secs = (length, sampleRate) => evalIn(page, `resultSecs({ length: ${length}, sampleRate: ${sampleRate} })`);
  const table = [
    [588000, 48000, '12,3 s'], // 12.25 s
    [55200, 48000, '1,2 s'], // 1.15 s, below 1.15 in floating point
    [44100, 44100, '1,0 s'], [2205, 44100, '0,1 s'], [1, 48000, '0,0 s'], [0, 48000, ''],
    [48000 * 3600, 48000, '3600,0 s'],
  ];
  for (const [length, rate, want] of table) assert.equal(secs(length, rate), want, `${length}/${rate}`);
});

// An audio element as far as the wait for its duration reads it, counting its listeners.
class FakeAudio extends EventTarget {
  constructor(props) { super(); Object.assign(this, { error: null, readyState: 0, listening: 0 }, props); }
  addEventListener(...a) { this.listening++; super.addEventListener(...a); }
  removeEventListener(...a) { this.listening--; super.removeEventListener(...a); }
}

const settles = (p) => Promise.race([p.then(() => true), new Promise((r) => setTimeout(() => r(false), 50))]);

test('the wait for a duration ends at once for an element that failed or has its metadata', async () => {
  const cases = [
    ['failed earlier', { error: { code: 4 } }, true],
    ['metadata already there', { readyState: 1 }, true],
    ['playing', { readyState: 4 }, true],
    ['still loading', { readyState: 0 }, false],
  ];
  for (const [name, props, atOnce] of cases) {
    const a = new FakeAudio(props);
    assert.equal(await settles(page.untilDuration(a)), atOnce, name);
    assert.equal(a.listening, atOnce ? 0 : 2, name);
  }
  for (const event of ['loadedmetadata', 'error']) {
    const a = new FakeAudio();
    const waits = [page.untilDuration(a), page.untilDuration(a)];
    a.dispatchEvent(new Event(event));
    assert.deepEqual(await Promise.all(waits.map(settles)), [true, true], event);
    assert.equal(a.listening, 0, `${event}: every listener removed`);
  }
});

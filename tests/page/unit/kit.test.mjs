// The UI kit's pure helpers, loaded from the page's own source.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { FakeStorage } from './fake-storage.mjs';
import { evalIn, loadPage } from './page-scope.mjs';

const kit = (globals) => loadPage(['2-shell/00-kit.js'], globals);

describe('esc', () => {
  const { esc } = kit();
  test('hostile names come out inert in text and in either attribute quote', () => {
    const table = [
      ['<img src=x onerror=alert(1)>', '&lt;img src=x onerror=alert(1)&gt;'],
      ['"><script>x()</script>', '&quot;&gt;&lt;script&gt;x()&lt;/script&gt;'],
      ["' onmouseover='x()", '&#39; onmouseover=&#39;x()'],
      ['Tom & Jerry', 'Tom &amp; Jerry'],
      ['&amp;', '&amp;amp;'],
      ['Müller – „Stimme“', 'Müller – „Stimme“'],
    ];
    for (const [raw, want] of table) assert.equal(esc(raw), want, raw);
  });

  test('takes any value as text', () => {
    assert.deepEqual([esc(0), esc(null), esc(undefined), esc(12.5)], ['0', 'null', 'undefined', '12.5']);
  });
});

describe('deNum', () => {
  const { deNum } = kit();
  test('writes every number as the de-DE number format does', () => {
    const table = [0, 7, 999, 1000, 10000, 12345, 999999, 1234567, -5, -1000, -1234567, -0,
      Number.MAX_SAFE_INTEGER, -Number.MAX_SAFE_INTEGER, 2 ** 60, 1.5, 1234.5678, -0.25, NaN, Infinity];
    for (const x of table) assert.equal(deNum(x), x.toLocaleString('de-DE'), String(x));
  });
});

describe('deDay', () => {
  const { deDay } = kit();
  test('writes every day as the de-DE date format does', () => {
    const days = [new Date(2026, 0, 1), new Date(2026, 1, 9), new Date(2026, 9, 30), new Date(2026, 11, 31),
      new Date(999, 4, 5), new Date(2024, 1, 29, 23, 59), new Date(1793836800 * 1000)];
    for (const d of days) assert.equal(deDay(d), d.toLocaleDateString('de-DE'), d.toISOString());
  });
});

describe('fmtErr', () => {
  const { fmtErr } = kit();
  const NET = 'Keine Verbindung zu ElevenLabs (Internet oder Browser blockiert die Anfrage).';
  test('turns each failure into its status-line text', () => {
    const table = [
      [new TypeError('Failed to fetch'), NET],
      [new TypeError('NetworkError when attempting to fetch resource.'), NET],
      ['Load failed', NET],
      [new Error('LOAD FAILED somewhere'), NET],
      [Object.assign(new Error('Der ElevenLabs-Key wurde abgelehnt.'), { status: 401 }), 'Der ElevenLabs-Key wurde abgelehnt.'],
      ['nicht erlaubt', 'nicht erlaubt'],
      [{ message: 'Nur eine Nachricht' }, 'Nur eine Nachricht'],
      [404, '404'],
    ];
    for (const [e, want] of table) assert.equal(fmtErr(e), want, String(e));
  });

  test('a value with nothing to say gives a sentence, never "null" or "[object Object]"', () => {
    for (const e of [null, undefined, '', {}, { message: '' }, new Error('')]) {
      assert.equal(fmtErr(e), 'Unbekannter Fehler.', JSON.stringify(e));
    }
  });
});

describe('LS', () => {
  test('stores truthy values and removes the key for every false one', () => {
    const storage = new FakeStorage();
    const scope = kit({ localStorage: storage });
    const LS = evalIn(scope, 'LS');
    LS.set('snl-seed', '42');
    assert.equal(LS.get('snl-seed'), '42');
    for (const v of ['', null, undefined, false, 0]) {
      LS.set('snl-seed', '42');
      LS.set('snl-seed', v);
      assert.equal(storage.items.has('snl-seed'), false, String(v));
      assert.equal(LS.get('snl-seed'), '');
    }
  });

  test('storage that throws reads as empty and swallows writes', () => {
    const localStorage = Object.assign(new FakeStorage(), { failRead: true, failWrite: true });
    const LS = evalIn(kit({ localStorage }), 'LS');
    assert.equal(LS.get('snl-text'), '');
    assert.doesNotThrow(() => LS.set('snl-text', 'x'));
    assert.doesNotThrow(() => LS.set('snl-text', ''));
  });

  test('json answers the stored value, and null when absent, not JSON or unreadable', () => {
    const localStorage = new FakeStorage({ v: '{"voice_id":"a"}', bad: '{"voice_id":' });
    const LS = evalIn(kit({ localStorage }), 'LS');
    assert.equal(LS.json('v').voice_id, 'a');
    assert.deepEqual([LS.json('none'), LS.json('bad')], [null, null]);
    localStorage.failRead = true;
    assert.equal(LS.json('v'), null);
  });
});

// The UI kit's pure helpers, loaded from the page's own source.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { evalIn, loadPage } from './page-scope.mjs';

function memoryStorage() {
  const m = new Map();
  return {
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem: (k, v) => m.set(k, String(v)),
    removeItem: (k) => m.delete(k),
    map: m,
  };
}

const brokenStorage = {
  getItem() { throw new Error('SecurityError'); },
  setItem() { throw new Error('QuotaExceededError'); },
  removeItem() { throw new Error('SecurityError'); },
};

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
    const storage = memoryStorage();
    const scope = kit({ localStorage: storage });
    const LS = evalIn(scope, 'LS');
    LS.set('snl-seed', '42');
    assert.equal(LS.get('snl-seed'), '42');
    for (const v of ['', null, undefined, false, 0]) {
      LS.set('snl-seed', '42');
      LS.set('snl-seed', v);
      assert.equal(storage.map.has('snl-seed'), false, String(v));
      assert.equal(LS.get('snl-seed'), '');
    }
  });

  test('storage that throws reads as empty and swallows writes', () => {
    const LS = evalIn(kit({ localStorage: brokenStorage }), 'LS');
    assert.equal(LS.get('snl-text'), '');
    assert.doesNotThrow(() => LS.set('snl-text', 'x'));
    assert.doesNotThrow(() => LS.set('snl-text', ''));
  });
});

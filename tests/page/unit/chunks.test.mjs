// The chunker: the examples it must reproduce, the limits it must survive, and the
// text it must never lose or split inside a character.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { speechPage } from './speech-page.mjs';

const { scope } = speechPage();
const chunks = (t, max) => JSON.parse(JSON.stringify(scope.chunks(t, max)));
const L25 = 'abcdefghijklmnopqrstuvwxy';

test('chunks: the worked examples', () => {
  const cases = [
    ['exactly the limit is one chunk', 'Eins. Zwei! Drei', 16, ['Eins. Zwei! Drei']],
    ['white space at the ends does not count', '   Eins. Zwei!   \n', 11, ['Eins. Zwei!']],
    ['sentences pack while their trailing space fits', 'Eins. Zwei! Drei? Vier… Fünf.', 12, ['Eins. Zwei!', 'Drei? Vier…', 'Fünf.']],
    ['a closing quote stays with its sentence', 'Er fragte: „Warum?“ Sie schwieg.', 20, ['Er fragte: „Warum?“', 'Sie schwieg.']],
    ['no sentence end: cut at the last space', 'Hallo Welt, das ist ein langer Satz ohne Punkt am Ende', 20, ['Hallo Welt, das ist', 'ein langer Satz', 'ohne Punkt am Ende']],
    ['hard cuts, then a space at exactly half the limit', 'Kurz. ' + L25 + ' Ende.', 10, ['Kurz.', L25.slice(0, 10), L25.slice(10, 20), L25.slice(20), 'Ende.']],
    ['the space after a cut starts the rest', 'abcdefghij klmnopqrstuvwxyz', 10, ['abcdefghij', 'klmnopqrs', 'tuvwxyz']],
    ['line breaks end parts', 'Zeile eins\nZeile zwei\n\n\nZeile drei', 14, ['Zeile eins', 'Zeile zwei', 'Zeile drei']],
    ['a full stop in a number ends a part', 'Preis: 3.50 Euro. Danach kommt mehr Text.', 12, ['Preis: 3.', '50 Euro.', 'Danach kommt', 'mehr Text.']],
    ['a fractional limit counts as its whole part', 'Eins. Zwei! Drei? Vier… Fünf.', 12.9, ['Eins. Zwei!', 'Drei? Vier…', 'Fünf.']],
  ];
  for (const [name, text, max, want] of cases) assert.deepEqual(chunks(text, max), want, name);
});

test('chunks: a hard cut never parts a surrogate pair', () => {
  const cases = [
    ['pair across the cut', 'abcd😀efgh', 5, ['abcd', '😀efg', 'h']],
    ['pair right after the cut', 'abcde😀fgh', 5, ['abcde', '😀fgh']],
    ['only pairs', '😀😀😀😀😀', 3, ['😀', '😀', '😀', '😀', '😀']],
  ];
  for (const [name, text, max, want] of cases) assert.deepEqual(chunks(text, max), want, name);
});

test('chunks: marks the pattern does not match are kept', () => {
  const cases = [
    ['an ellipsis that begins a line', 'Achtung.\n…und dann geht es weiter mit dem Text.', 20],
    ['end marks only', '?!…\n...\n!!!', 4],
    ['a mark after a closing quote and space', 'Er rief: „Hallo!“ !!! Dann ging er nach Hause.', 12],
  ];
  for (const [name, text, max] of cases) {
    const got = chunks(text, max);
    assert.equal(got.join('').replace(/\s/g, ''), text.replace(/\s/g, ''), name);
    assert.ok(got.every((c) => c.length <= max), name);
  }
});

test('chunks: a limit that is no positive whole number fails at once instead of hanging', () => {
  for (const max of [0, -5, 0.5, NaN, undefined, 'abc']) {
    assert.throws(() => scope.chunks('Ein Satz. Noch einer. Und ein dritter.', max), (e) => e.name === 'RangeError', String(max));
  }
});

// A small deterministic generator: sentences, long words, line breaks, quotes, emoji.
function* texts() {
  let s = 7;
  const rnd = (n) => { s = (s * 1103515245 + 12345) % 2147483648; return s % n; };
  const bits = ['Hallo', 'Welt.', 'Ein', 'sehr', 'langes', 'Wort' + 'x'.repeat(30), '😀', '„Zitat!“', '…', '\n', '\n\n', '3.50', '?', 'Ende!', '  '];
  for (let i = 0; i < 300; i++) {
    const n = 5 + rnd(60);
    yield Array.from({ length: n }, () => bits[rnd(bits.length)]).join(rnd(3) ? ' ' : '');
  }
}

test('chunks: within the limit, trimmed, well-formed, and nothing lost (generated texts)', () => {
  let i = 0;
  for (const text of texts()) {
    const max = 2 + (i++ % 40);
    const got = chunks(text, max);
    const where = JSON.stringify({ text, max });
    for (const c of got) {
      assert.ok(c.length <= max && c.length > 0, where);
      assert.equal(c, c.trim(), where);
      assert.ok(c.isWellFormed(), where);
    }
    assert.equal(got.join('').replace(/\s/g, ''), text.replace(/\s/g, ''), where);
  }
});

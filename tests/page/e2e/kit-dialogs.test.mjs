// UI kit in the page: status lines, escaping through the real HTML parser,
// segmented controls, and both dialogs' texts, keyboard and overlay rules.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import { startBench } from './bench/index.mjs';

let bench;
let s;
before(async () => {
  bench = await startBench();
  s = await bench.open({ key: true, clock: true });
  await s.page.evaluate(() => { PRICE.fx = 0.86; });
});
after(async () => { await s?.close(); await bench?.close(); });

const HOSTILE = ['<img src=x onerror=alert(1)>', `"'><script>window.__pwned=1</script>`, "O'Brien \"Bob\" & <Co>", "' autofocus onfocus='window.__pwned=1"];

describe('status lines and escaping', () => {
  test('say sets text and class list; busySay puts a spinner before escaped text', async () => {
    const got = await s.page.evaluate((bad) => {
      const m = $('msg');
      const out = [];
      say(m, bad, 'err');
      out.push([m.className, m.textContent, m.children.length]);
      say(m, '✓ Fertig', 'ok');
      out.push([m.className, m.textContent, m.children.length]);
      say(m, 'Plain');
      out.push([m.className, m.textContent, m.children.length]);
      busySay(m, bad);
      out.push([m.className, m.textContent, m.children.length, m.firstElementChild.className]);
      return out;
    }, HOSTILE[0]);
    assert.deepEqual(got, [
      ['msg err', HOSTILE[0], 0],
      ['msg ok', '✓ Fertig', 0],
      ['msg', 'Plain', 0],
      ['msg', HOSTILE[0], 1, 'fw-busy'],
    ]);
  });

  test('escaped names survive the HTML parser as text and as either-quoted attribute', async () => {
    const got = await s.page.evaluate((names) => names.map((n) => {
      const d = document.createElement('div');
      d.innerHTML = `<span title='${esc(n)}' data-x="${esc(n)}">${esc(n)}</span>`;
      const sp = d.firstElementChild;
      return [d.children.length, sp.attributes.length, sp.title, sp.dataset.x, sp.textContent];
    }), HOSTILE);
    got.forEach((g, i) => assert.deepEqual(g, [1, 2, HOSTILE[i], HOSTILE[i], HOSTILE[i]], HOSTILE[i]));
    assert.equal(await s.page.evaluate(() => window.__pwned), undefined);
  });
});

describe('fmtErr in the browser', () => {
  test("a dropped connection reads as the connection sentence; the client's sentence passes as it is", async () => {
    s.el.fail('GET /v1/models', 'drop', 1);
    const got = await s.page.evaluate(async () => {
      const out = [];
      try { await fetch('https://api.elevenlabs.io/v1/models'); } catch (e) { out.push(fmtErr(e)); }
      out.push(fmtErr(Object.assign(new Error('Der ElevenLabs-Key wurde abgelehnt.'), { status: 401, raw: 'x' })));
      return out;
    });
    assert.deepEqual(got, ['Keine Verbindung zu ElevenLabs (Internet oder Browser blockiert die Anfrage).', 'Der ElevenLabs-Key wurde abgelehnt.']);
  });
});

describe('segmented controls', () => {
  test('every click on an enabled button announces its value, without bubbling', async () => {
    await s.page.evaluate(() => {
      window.__seg = [];
      $('fmt').addEventListener('change', (e) => __seg.push(['fmt', e.detail, e.bubbles]));
      $('fmt').parentElement.addEventListener('change', () => __seg.push(['parent']));
    });
    await s.page.click('#fmt [data-v=mp3]');
    await s.page.click('#fmt [data-v=mp3]');
    await s.page.click('#fmt [data-v=wav]');
    const got = await s.page.evaluate(() => [__seg, segVal('fmt'), [...$('fmt').children].map((b) => b.getAttribute('aria-pressed'))]);
    assert.deepEqual(got, [[['fmt', 'mp3', false], ['fmt', 'mp3', false], ['fmt', 'wav', false]], 'wav', ['true', 'false']]);
  });

  test('a disabled button does nothing; segSet selects by text value and fires nothing', async () => {
    await s.page.evaluate(() => {
      window.__seg = [];
      $('fmt').addEventListener('change', (e) => __seg.push(e.detail));
      $('stab3').addEventListener('change', (e) => __seg.push(e.detail));
      $('fmt').querySelector('[data-v=mp3]').disabled = true;
    });
    await s.page.click('#fmt [data-v=mp3]', { force: true });
    assert.deepEqual(await s.page.evaluate(() => [__seg, segVal('fmt')]), [[], 'wav']);
    const got = await s.page.evaluate(() => {
      segSet('stab3', 0);
      const a = segVal('stab3');
      segSet('stab3', 'nichts');
      return [a, segVal('stab3'), [...$('stab3').children].map((b) => b.getAttribute('aria-pressed')), __seg];
    });
    assert.deepEqual(got, ['0', null, ['false', 'false', 'false'], []]);
    await s.page.evaluate(() => { $('fmt').querySelector('[data-v=mp3]').disabled = false; segSet('stab3', '0.5'); });
  });
});

// Opens a dialog in the page; its result lands in window.__r.
function open(page, call, args) {
  return page.evaluate(([c, a]) => {
    window.__r = 'pending';
    window[c](...a).then((v) => { window.__r = v; });
  }, [call, args]);
}
const result = (page) => page.waitForFunction(() => window.__r !== 'pending').then(() => page.evaluate(() => window.__r));
const overlays = (page) => page.evaluate(() => document.querySelectorAll('.cmodal').length);

describe('cost confirmation', () => {
  afterEach(async () => { assert.equal(await overlays(s.page), 0, 'overlay removed'); });

  test('texts for known, unknown and small amounts', async () => {
    const table = [
      [{ what: 'Voiceover · 3 Teile', usd: null, credits: 500 }, 'Preis unbekannt', 'Der Preis konnte gerade nicht berechnet werden.'],
      [{ what: 'x', credits: 500 }, 'Preis unbekannt', 'Der Preis konnte gerade nicht berechnet werden.'],
      [{ what: 'x', usd: 2, credits: 12345 }, 'ca. 1,72 €', 'ca. 1,72 € gehen von Ihrem ElevenLabs-Konto · ≈ 12.345 Credits'],
      [{ what: 'x', usd: 0.06, credits: 0 }, 'ca. 0,052 €', 'ca. 0,052 € gehen von Ihrem ElevenLabs-Konto'],
      [{ what: 'x', usd: 0.06, credits: null }, 'ca. 0,052 €', 'ca. 0,052 € gehen von Ihrem ElevenLabs-Konto'],
      [{ what: 'x', usd: 1, credits: 999.6 }, 'ca. 0,86 €', 'ca. 0,86 € gehen von Ihrem ElevenLabs-Konto · ≈ 1.000 Credits'],
    ];
    for (const [args, amount, hint] of table) {
      await open(s.page, 'confirmCost', [args]);
      const got = await s.page.evaluate(() => {
        const o = document.querySelector('.cmodal');
        const box = o.querySelector('.cbox');
        return {
          role: [o.getAttribute('role'), o.getAttribute('aria-modal')],
          h: box.querySelector('h3').textContent,
          what: box.querySelector('.cwhat').textContent,
          amount: box.querySelector('.camt').textContent,
          hint: box.querySelector('.camt + div').textContent,
          extra: box.querySelector('.cextra'),
          buttons: [...box.querySelectorAll('button')].map((b) => [b.className.split(' ').filter((c) => c !== 'btn').join(' '), b.textContent]),
        };
      });
      assert.deepEqual(got, { role: ['dialog', 'true'], h: 'Sind Sie sicher?', what: args.what, amount, hint, extra: null, buttons: [['cno', 'Abbrechen'], ['cyes', 'Ja, erzeugen']] }, JSON.stringify(args));
      await s.page.click('.cno');
      assert.equal(await result(s.page), false);
    }
  });

  test('caller texts arrive as text; the confirming label can be given', async () => {
    await open(s.page, 'confirmCost', [{ what: HOSTILE[1], usd: 1, extra: HOSTILE[0], yes: 'Ja, umwandeln' }]);
    const got = await s.page.evaluate(() => [document.querySelector('.cwhat').textContent, document.querySelector('.cextra').textContent, document.querySelector('.cyes').textContent, document.querySelectorAll('.cbox img, .cbox script').length]);
    assert.deepEqual(got, [HOSTILE[1], HOSTILE[0], 'Ja, umwandeln', 0]);
    await s.page.click('.cyes');
    assert.equal(await result(s.page), true);
  });

  test('the confirming button takes the focus after 30 ms, so Enter confirms', async () => {
    await s.page.clock.pauseAt(Date.now() + 60000);
    await open(s.page, 'confirmCost', [{ what: 'x', usd: 1 }]);
    await s.page.clock.runFor(25);
    assert.notEqual(await s.page.evaluate(() => document.activeElement.className), 'btn cyes');
    await s.page.clock.runFor(10);
    assert.equal(await s.page.evaluate(() => document.activeElement.className), 'btn cyes');
    await s.page.keyboard.press('Enter');
    assert.equal(await result(s.page), true);
    await s.page.clock.resume();
  });

  test('Escape anywhere and a click on the dark overlay cancel; a click in the box does not', async () => {
    await open(s.page, 'confirmCost', [{ what: 'x', usd: 1 }]);
    await s.page.evaluate(() => document.activeElement.blur());
    await s.page.keyboard.press('Escape');
    assert.equal(await result(s.page), false);

    await open(s.page, 'confirmCost', [{ what: 'x', usd: 1 }]);
    await s.page.click('.cbox .camt');
    assert.equal(await s.page.evaluate(() => window.__r), 'pending');
    await s.page.mouse.click(5, 5);
    assert.equal(await result(s.page), false);
  });

  test('the key listener leaves with the dialog', async () => {
    await open(s.page, 'confirmCost', [{ what: 'x', usd: 1 }]);
    await s.page.click('.cyes');
    assert.equal(await result(s.page), true);
    await open(s.page, 'confirmCost', [{ what: 'y', usd: 1 }]);
    await s.page.click('.cyes');
    await s.page.keyboard.press('Escape');
    assert.equal(await result(s.page), true, 'a later Escape does not reach the old dialog');
  });
});

describe('name dialog', () => {
  afterEach(async () => { assert.equal(await overlays(s.page), 0, 'overlay removed'); });

  test('shows the title as text and the default selected after 30 ms; Enter gives the trimmed name', async () => {
    await s.page.clock.pauseAt(Date.now() + 60000);
    await open(s.page, 'askName', [HOSTILE[0], 'Warme Stimme']);
    await s.page.clock.runFor(31);
    const got = await s.page.evaluate(() => {
      const i = document.querySelector('.cbox input');
      return [document.querySelector('.cbox h3').textContent, document.activeElement === i, i.selectionStart, i.selectionEnd, [...document.querySelectorAll('.cbox button')].map((b) => b.textContent)];
    });
    assert.deepEqual(got, [HOSTILE[0], true, 0, 12, ['Abbrechen', 'Speichern']]);
    await s.page.keyboard.type('  Neue Stimme  ');
    await s.page.keyboard.press('Enter');
    assert.equal(await result(s.page), 'Neue Stimme');
    await s.page.clock.resume();
  });

  test('blanks, Abbrechen and Escape in the input give null; Speichern gives the name', async () => {
    const table = [
      ['   ', async () => s.page.click('.cyes'), null],
      ['Anna', async () => s.page.click('.cno'), null],
      ['Anna', async () => s.page.press('.cbox input', 'Escape'), null],
      [' Anna ', async () => s.page.click('.cyes'), 'Anna'],
    ];
    for (const [name, act, want] of table) {
      await open(s.page, 'askName', ['Name', '']);
      await s.page.fill('.cbox input', name);
      await act();
      assert.equal(await result(s.page), want, name);
    }
  });

  test('Escape outside the input and a click on the overlay do nothing', async () => {
    await open(s.page, 'askName', ['Name']);
    // The dialog focuses its input a moment after it opens; blurred before that, the
    // focus would come back and take the Escape.
    await s.page.waitForFunction(() => document.activeElement === document.querySelector('.cbox input'));
    await s.page.evaluate(() => document.activeElement.blur());
    await s.page.keyboard.press('Escape');
    await s.page.mouse.click(5, 5);
    assert.deepEqual(await s.page.evaluate(() => [window.__r, document.querySelector('.cbox input').value]), ['pending', '']);
    await s.page.click('.cno');
    assert.equal(await result(s.page), null);
  });
});

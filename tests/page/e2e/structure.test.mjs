// The studio page's markup as served (scripts off), against the tables of ids,
// texts, defaults and hidden states it promises the page's scripts.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startBench } from './bench/index.mjs';

let bench;
let s;
before(async () => {
  bench = await startBench();
  s = await bench.open({ javaScriptEnabled: false });
});
after(async () => { await s?.close(); await bench?.close(); });

// Everything the tables below check, read from the page in one go.
function facts(page, ids) {
  return page.evaluate((list) => Object.fromEntries(list.map((id) => {
    const e = document.getElementById(id);
    if (!e) return [id, null];
    return [id, {
      tag: e.tagName.toLowerCase(),
      text: e.textContent.replace(/\s+/g, ' ').trim(),
      own: [...e.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('').trim(),
      hidden: e.hidden,
      placeholder: e.getAttribute('placeholder'),
      type: e.getAttribute('type'),
      value: 'value' in e ? e.value : null,
      checked: e.checked ?? null,
      cls: e.className.baseVal ?? e.className,
      attrs: Object.fromEntries([...e.attributes].map((a) => [a.name, a.value])),
      options: e.tagName === 'SELECT' ? [...e.options].map((o) => [o.value, o.text]) : null,
      buttons: e.classList.contains('seg') ? [...e.querySelectorAll('button')].map((b) => [b.dataset.v, b.textContent, b.classList.contains('on'), b.getAttribute('aria-pressed')]) : null,
      caption: e.closest('.field')?.querySelector(':scope > span')?.textContent ?? null,
    }];
  })), ids);
}

// id: expected facts (only the fields given are compared).
const CONTROLS = {
  setup: { tag: 'div', hidden: true, text: '' },
  app: { tag: 'div', hidden: true, cls: 'shell' },
  logo: { tag: 'a', cls: 'fw-logo fwl', attrs: { target: '_blank', rel: 'noopener', 'aria-label': 'Ferrowind – zur Website' } },
  edition: { cls: 'chip b', text: 'Webversion · 1.0' },
  ver: { text: 'Version 1.0.0 · Web' },
  bal: { cls: 'bal', hidden: true },
  balT: { text: 'Guthaben' },
  balS: { text: '' },
  txt: { tag: 'textarea', placeholder: 'Hier den Text für dein Voiceover einfügen …', value: '', attrs: { spellcheck: 'true' } },
  v3tags: { cls: 'tags', hidden: true },
  cnt: { text: '0 Zeichen' },
  cntHint: { text: '' },
  howto: { text: 'Anklicken zum Anhören · als WAV oder MP3 sichern · in Chrome direkt in Final Cut oder in den Finder ziehen' },
  res: { cls: 'res', text: 'Hier erscheinen deine Voiceovers zum Anhören und Herunterladen.' },
  empty: { cls: 'empty' },
  curAv: { text: '?' },
  curName: { text: 'Keine Stimme gewählt' },
  curMeta: { text: 'Bitte eine Stimme auswählen' },
  curPlay: { cls: 'play', attrs: { 'aria-label': 'Hörprobe', title: 'Hörprobe' } },
  pickVoice: { text: 'Stimme wechseln' },
  model: { tag: 'select', caption: 'Modell', options: [] },
  modelHint: { text: '' },
  lang: { caption: 'Sprache', options: [['', 'Automatisch erkennen']] },
  fmt: { caption: 'Format', attrs: { role: 'group', 'aria-label': 'Format' }, buttons: [['wav', 'WAV', true, 'true'], ['mp3', 'MP3', false, 'false']] },
  qual: { caption: 'Qualität', options: [], attrs: { 'aria-label': 'Qualität' } },
  setDet: { tag: 'details', cls: 'more', attrs: { open: undefined } },
  segStabWrap: { hidden: true, caption: 'Stabilität (Eleven v3)' },
  stab3: { buttons: [['0', 'Kreativ', false, 'false'], ['0.5', 'Natürlich', true, 'true'], ['1', 'Robust', false, 'false']] },
  boostWrap: { cls: 'tog', text: 'Speaker Boost' },
  boost: { checked: true },
  norm: { caption: 'Text-Normalisierung (Zahlen, Daten, Abkürzungen ausschreiben)', value: 'auto', options: [['auto', 'Automatisch'], ['on', 'An'], ['off', 'Aus']] },
  seed: { caption: 'Seed (gleiche Zahl = möglichst gleiches Ergebnis, leer = zufällig)', placeholder: 'z. B. 12345', attrs: { inputmode: 'numeric' }, value: '' },
  resetSet: { text: 'Zurücksetzen' },
  saveDef: { text: 'Als Standard der Stimme speichern', attrs: { title: 'Diese Regler bei ElevenLabs als Standard für die Stimme speichern' } },
  cost: { text: 'Kosten: …' },
  fx: { text: '' },
  go: { cls: 'mbtn', text: 'Voiceover erzeugen' },
  msg: { cls: 'msg', text: '', attrs: { role: 'status', 'aria-live': 'polite' } },
  sDrop: { cls: 'drop', own: 'Aufnahme hierher ziehen oder klicken (WAV, MP3, M4A, MOV, MP4 …)', attrs: { tabindex: '0', role: 'button' } },
  sFile: { type: 'file', hidden: true, attrs: { accept: 'audio/*,video/*' } },
  sInfo: { cls: 'flist', text: '' },
  sres: { cls: 'res', text: 'Hier erscheinen deine umgewandelten Aufnahmen.' },
  sAv: { text: '?' },
  sName: { text: 'Keine Stimme gewählt' },
  sMeta: { text: '' },
  sPick: { text: 'Stimme wechseln' },
  sModel: { caption: 'Modell', options: [] },
  sNoise: { checked: false },
  sCost: { text: 'Kosten: Aufnahme wählen' },
  sGo: { cls: 'mbtn', text: 'Stimme umwandeln' },
  smsg: { cls: 'msg', text: '' },
  vq: { placeholder: 'Suchen: Name, Stil, Akzent …', attrs: { autocomplete: 'off' } },
  fGender: { attrs: { 'aria-label': 'Geschlecht' }, value: '', options: [['', 'Alle Geschlechter'], ['female', 'Weiblich'], ['male', 'Männlich'], ['neutral', 'Neutral']] },
  fAge: { attrs: { 'aria-label': 'Alter' }, value: '', options: [['', 'Jedes Alter'], ['young', 'Jung'], ['middle_aged', 'Mittel'], ['old', 'Älter']] },
  fLang: { attrs: { 'aria-label': 'Sprache' }, value: '', options: [['', 'Alle Sprachen'], ['de', 'Deutsch'], ['en', 'Englisch'], ['sq', 'Albanisch'], ['tr', 'Türkisch'], ['fr', 'Französisch'], ['es', 'Spanisch'], ['it', 'Italienisch'], ['pl', 'Polnisch'], ['ru', 'Russisch'], ['ar', 'Arabisch'], ['nl', 'Niederländisch'], ['pt', 'Portugiesisch']] },
  fUse: { attrs: { 'aria-label': 'Einsatz' }, value: '', options: [['', 'Jeder Einsatz'], ['narrative_story', 'Erzählung'], ['conversational', 'Gespräch'], ['characters_animation', 'Figuren'], ['social_media', 'Social Media'], ['entertainment_tv', 'Werbung & TV'], ['advertisement', 'Werbung'], ['informative_educational', 'Erklärvideo']] },
  fSort: { attrs: { 'aria-label': 'Sortierung' }, value: 'trending', options: [['trending', 'Beliebt'], ['created_date', 'Neu'], ['usage_character_count_1y', 'Meistgenutzt']] },
  vlist: { cls: 'vlist', text: '' },
  vMore: { cls: 'btn more-btn', text: 'Mehr laden', hidden: true },
  vmsg: { cls: 'msg', text: '' },
  dDesc: { tag: 'textarea', caption: 'Beschreibung der Stimme', placeholder: 'z. B. Tiefe, warme Männerstimme, Mitte 40, ruhig und vertrauenswürdig, wie ein Kino-Trailer-Sprecher, leichter Hall' },
  dText: { tag: 'textarea', caption: 'Probetext (die Stimme spricht diesen Satz)', placeholder: 'Mindestens 100 Zeichen. z. B. Willkommen bei Ferrowind. Wir machen aus deiner Idee ein Video, das man nicht vergisst – von der ersten Aufnahme bis zum letzten Schnitt.' },
  dAuto: { type: 'checkbox', checked: false },
  dEnh: { type: 'checkbox', checked: false },
  dModel: { attrs: { 'aria-label': 'Modell' }, value: 'eleven_multilingual_ttv_v2', options: [['eleven_multilingual_ttv_v2', 'Voice Design · Multilingual v2'], ['eleven_ttv_v3', 'Voice Design · Eleven v3']] },
  dSeed: { caption: 'Seed (leer = zufällig)', placeholder: 'z. B. 12345', attrs: { inputmode: 'numeric' } },
  dCost: { text: 'Kosten: …' },
  dGo: { cls: 'mbtn', text: 'Stimmen-Vorschläge erzeugen' },
  dmsg: { cls: 'msg', text: '' },
  dRes: { cls: 'vlist', text: '' },
  cName: { caption: 'Name der Stimme', placeholder: 'z. B. Lorvin – Werbung' },
  cDesc: { caption: 'Beschreibung (optional)', placeholder: 'z. B. ruhig, tief, Deutsch' },
  cDrop: { cls: 'drop', own: 'Audiodateien hierher ziehen oder klicken (WAV, MP3, M4A …)' },
  cFiles: { type: 'file', hidden: true, attrs: { accept: 'audio/*,video/*', multiple: '' } },
  cList: { cls: 'flist', text: '' },
  cGender: { attrs: { 'aria-label': 'Geschlecht' }, options: [['', 'Geschlecht'], ['female', 'Weiblich'], ['male', 'Männlich'], ['neutral', 'Neutral']] },
  cAge: { attrs: { 'aria-label': 'Alter' }, options: [['', 'Alter'], ['young', 'Jung'], ['middle_aged', 'Mittel'], ['old', 'Älter']] },
  cLang: { attrs: { 'aria-label': 'Sprache' }, options: [['', 'Sprache'], ['de', 'Deutsch'], ['en', 'Englisch'], ['sq', 'Albanisch'], ['tr', 'Türkisch'], ['fr', 'Französisch'], ['es', 'Spanisch'], ['it', 'Italienisch']] },
  cAccent: { placeholder: 'Akzent (optional), z. B. Ruhrpott' },
  cNoise: { checked: false },
  cOk: { type: 'checkbox', checked: false },
  cGo: { cls: 'mbtn', text: 'Stimme klonen' },
  cmsg: { cls: 'msg', text: '' },
  hist: { cls: 'res', text: '' },
  hMore: { text: 'Mehr laden', hidden: true },
  hmsg: { cls: 'msg', text: '' },
  keys: { text: '' },
};

// block, value em, input, label, min, max, step, value, left end, right end, shown value
const SLIDERS = [
  ['slStab', 'stabV', 'stab', 'Stabilität', '0', '1', '0.01', '0.5', 'Lebendiger', 'Gleichmäßiger', '50 %'],
  ['slSim', 'simV', 'sim', 'Ähnlichkeit', '0', '1', '0.01', '0.75', 'Freier', 'Nah am Original', '75 %'],
  ['slStyle', 'styleV', 'style', 'Stil-Übertreibung', '0', '1', '0.01', '0', 'Neutral', 'Ausdrucksstark', '0 %'],
  ['slSpeed', 'speedV', 'speed', 'Tempo', '0.7', '1.2', '0.01', '1', 'Langsamer', 'Schneller', '1,00×'],
  [null, 'dLoudV', 'dLoud', 'Lautstärke', '-1', '1', '0.05', '0.5', 'Leiser', 'Lauter', '50 %'],
  [null, 'dGuideV', 'dGuide', 'Prompt-Treue', '0', '20', '0.5', '5', 'Freier, natürlicher', 'Genau nach Beschreibung', '5'],
];

// view, section label above its button, button text
const NAV = [
  ['tts', 'Voiceover', 'Sprechen'],
  ['sts', 'Voiceover', 'Stimme umwandeln'],
  ['voices', 'Voiceover', 'Stimmen'],
  ['design', 'Neue Stimme', 'Stimme designen'],
  ['clone', 'Neue Stimme', 'Stimme klonen'],
  ['history', 'Mehr', 'Verlauf'],
  ['keys', 'Mehr', 'API-Key'],
];

const VIEWS = {
  tts: ['Sprechen', 'Text eintippen, Stimme wählen, fertiges Voiceover holen.'],
  sts: ['Stimme umwandeln', 'Eigene Aufnahme rein, gleiche Betonung und Timing – aber mit einer anderen Stimme (Voice Changer).'],
  voices: ['Stimmen', 'Deine Stimmen und die ganze ElevenLabs-Bibliothek. Anhören, mit Stern merken, auf „Verwenden“ klicken.'],
  design: ['Stimme designen', 'Beschreib die Stimme, die du brauchst. Du bekommst drei Vorschläge und speicherst den besten.'],
  clone: ['Stimme klonen', 'Aus einer Aufnahme eine eigene Stimme machen (Instant Voice Cloning). Am besten 1–3 Minuten sauberer Sprechtext.'],
  history: ['Verlauf', 'Alles, was du mit deinem ElevenLabs-Konto erzeugt hast – auch aus anderen Apps.'],
  keys: ['API-Key', 'Sonnelo läuft mit deinem eigenen ElevenLabs-Konto.'],
};

describe('markup as served', () => {
  test('every control has its id, element, text, default and hidden state', async () => {
    const got = await facts(s.page, Object.keys(CONTROLS));
    for (const [id, want] of Object.entries(CONTROLS)) {
      assert.ok(got[id], `#${id} is present`);
      for (const [field, value] of Object.entries(want)) {
        if (field === 'attrs') {
          for (const [a, v] of Object.entries(value)) assert.equal(got[id].attrs[a], v, `#${id} [${a}]`);
        } else {
          assert.deepEqual(got[id][field], value, `#${id} ${field}`);
        }
      }
    }
    assert.equal(await s.page.textContent('#setDet > summary'), 'Stimm-Einstellungen');
    const inside = await s.page.evaluate(() => [...document.querySelectorAll('#setDet > summary + * > *')]
      .map((e) => e.id || e.querySelector('[id]')?.id || e.className));
    assert.deepEqual(inside, ['slStab', 'segStabWrap', 'slSim', 'slStyle', 'slSpeed', 'boostWrap', 'norm', 'seed', 'resetSet']);
  });

  test('ids are unique', async () => {
    const dup = await s.page.evaluate(() => {
      const seen = new Map();
      for (const e of document.querySelectorAll('[id]')) seen.set(e.id, (seen.get(e.id) || 0) + 1);
      return [...seen].filter(([, n]) => n > 1).map(([id]) => id);
    });
    assert.deepEqual(dup, []);
  });

  test('sliders carry their ranges, defaults, labels and shown values', async () => {
    const got = await s.page.evaluate((rows) => rows.map(([block, em, input]) => {
      const i = document.getElementById(input);
      const sl = i.closest('.sl');
      return {
        block: block ? sl.id === block : true,
        em: sl.querySelector('em').id === em ? sl.querySelector('em').textContent : null,
        label: sl.querySelector('.top span').textContent,
        range: [i.type, i.min, i.max, i.step, i.getAttribute('value')],
        ends: [...sl.querySelectorAll('.ends span')].map((e) => e.textContent),
      };
    }), SLIDERS);
    SLIDERS.forEach(([, , input, label, min, max, step, value, left, right, shown], k) => {
      assert.deepEqual(got[k], { block: true, em: shown, label, range: ['range', min, max, step, value], ends: [left, right] }, input);
    });
  });

  test('the sidebar groups seven view buttons under three labels, speech selected', async () => {
    const got = await s.page.evaluate(() => {
      let lab = null;
      const rows = [];
      for (const e of document.querySelector('nav.side').children) {
        if (e.classList.contains('lab')) lab = e.textContent;
        if (e.classList.contains('nav')) rows.push([e.dataset.v, lab, e.textContent.trim(), e.type, e.classList.contains('on'), !!e.querySelector('svg')]);
      }
      const nav = document.querySelector('nav.side');
      return { rows, aria: nav.getAttribute('aria-label'), balLast: nav.lastElementChild.id, grow: nav.lastElementChild.previousElementSibling.className };
    });
    assert.deepEqual(got.rows, NAV.map(([v, lab, text]) => [v, lab, text, 'button', v === 'tts', true]));
    assert.deepEqual([got.aria, got.balLast, got.grow], ['Bereiche', 'bal', 'grow']);
  });

  test('seven views with title and subtitle, only the speech view shown', async () => {
    const got = await s.page.evaluate(() => [...document.querySelectorAll('section.main')].map((e) => [e.id, e.hidden, e.querySelector('h1').textContent, e.querySelector('h1 + .sub').textContent]));
    assert.deepEqual(got, Object.entries(VIEWS).map(([v, [h, sub]]) => [`v-${v}`, v !== 'tts', h, sub]));
  });

  test('voices tabs, in order, "Meine Stimmen" selected', async () => {
    const got = await s.page.evaluate(() => {
      const row = document.querySelector('#v-voices .tabs');
      return [row.getAttribute('role'), [...row.querySelectorAll('.tab')].map((b) => [b.dataset.t, b.textContent, b.classList.contains('on')])];
    });
    assert.deepEqual(got, ['tablist', [['mine', 'Meine Stimmen', true], ['lib', 'Bibliothek', false], ['fav', 'Favoriten', false]]]);
  });

  test('head, frame and footer', async () => {
    const got = await s.page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      head: [...document.head.children].map((e) => e.tagName === 'LINK' ? `link ${e.rel} ${e.getAttribute('href')}`
        : e.tagName === 'META' ? `meta ${e.name || (e.getAttribute('charset') ? 'charset' : '')} ${e.content}` : e.tagName.toLowerCase()),
      title: document.title,
      styles: document.querySelectorAll('style').length,
      scripts: [...document.scripts].map((x) => [x.src ? new URL(x.src).pathname : 'inline', x.defer]),
      back: [document.querySelector('.back a').textContent, document.querySelector('.back a').getAttribute('href')],
      order: [...document.querySelector('main.win').children].map((e) => e.id || e.className),
      tb: [...document.querySelector('.tb').children].map((e) => e.id || e.className),
      dots: [document.querySelector('.tb .l').getAttribute('aria-hidden'), document.querySelectorAll('.tb .l i').length],
      logo: [...document.querySelectorAll('#logo .flip img')].map((i) => [i.className, i.getAttribute('src'), i.alt]),
      name: [document.querySelector('.tb .pn').textContent, document.querySelector('.tb .pn .tw').textContent],
      footer: [document.querySelector('.f img').getAttribute('src'), document.querySelector('.f img').alt, document.querySelector('.f').lastElementChild.textContent],
    }));
    assert.deepEqual(got.head, [
      'meta charset ',
      'link manifest manifest.webmanifest',
      'link icon ../assets/appicons/sonnelo-180.png',
      'link apple-touch-icon ../assets/appicons/sonnelo-180.png',
      'meta apple-mobile-web-app-title Sonnelo',
      'meta application-name Sonnelo',
      'meta apple-mobile-web-app-capable yes',
      'meta theme-color #1C1C1E',
      'meta viewport width=device-width,initial-scale=1,viewport-fit=cover',
      'meta robots noindex, nofollow',
      'title',
      'style',
    ]);
    assert.deepEqual([got.lang, got.charset, got.title, got.styles], ['de', 'UTF-8', 'Sonnelo – Ferrowind', 1]);
    assert.deepEqual(got.scripts, [['inline', false], ['/assets/fw-zoomhud.js', true]]);
    assert.deepEqual(got.back, ['← harrowdel', '../index.html#apps']);
    assert.deepEqual(got.order, ['tb', 'setup', 'app', 'f']);
    assert.deepEqual(got.tb, ['l', 'logo', 'sep', 'pn', 'edition']);
    assert.deepEqual(got.dots, ['true', 3]);
    assert.deepEqual(got.logo, [['face word', '../assets/logo-word-white.png', 'Ferrowind'], ['face mark', '../assets/logo-mark-white.png', '']]);
    assert.deepEqual(got.name, ['Sonnelo', 'Sonnelo']);
    assert.match(got.footer[2], /©.*Ferrowind/);
    assert.deepEqual(got.footer.slice(0, 2), ['../assets/logo-word-white.png', '']);
  });

  test('design tokens and fixed colours', async () => {
    const got = await s.page.evaluate(() => {
      const cs = getComputedStyle(document.documentElement);
      const tokens = ['--bg', '--win', '--card', '--side', '--line', '--t', '--g', '--g2', '--l1', '--l2', '--l3', '--err', '--ok'];
      return { tokens: tokens.map((t) => cs.getPropertyValue(t).trim()), scheme: cs.colorScheme };
    });
    assert.deepEqual(got.tokens, ['#0d0d10', '#1C1C1E', '#161618', '#19191B', 'rgba(255,255,255,.08)', '#F5F5F7', '#8E8E93', '#A1A1A6', '#D4B5FE', '#B48AF7', '#8F5BEA', '#FF8A8A', '#7ee2a8']);
    assert.equal(got.scheme, 'dark');
  });
});

describe('built-in files around the page', () => {
  test('the manifest and the images it and the page name', async () => {
    const got = await s.page.evaluate(async () => {
      const m = await (await fetch('/sonnelo/manifest.webmanifest')).json();
      const size = async (src) => {
        const img = new Image();
        img.src = new URL(src, location.href).href;
        await img.decode();
        return [img.naturalWidth, img.naturalHeight];
      };
      return {
        m,
        icons: await Promise.all(m.icons.map((i) => size(new URL(i.src, new URL('/sonnelo/', location.href)).href))),
        word: await size('/assets/logo-word-white.png'),
        mark: await size('/assets/logo-mark-white.png'),
      };
    });
    assert.deepEqual({ ...got.m, description: undefined }, {
      name: 'Sonnelo', short_name: 'Sonnelo', description: undefined, start_url: './index.html', display: 'standalone',
      background_color: '#1C1C1E', theme_color: '#1C1C1E',
      icons: [
        { src: '../assets/appicons/sonnelo-180.png', sizes: '180x180', type: 'image/png' },
        { src: '../assets/appicons/sonnelo-512.png', sizes: '512x512', type: 'image/png' },
      ],
    });
    assert.match(got.m.description, /^Voiceovers mit ElevenLabs-Stimmen – ©/);
    assert.deepEqual(got.icons, [[180, 180], [512, 512]]);
    assert.deepEqual(got.word, [400, 81]);
    assert.deepEqual(got.mark, [291, 64]);
  });
});

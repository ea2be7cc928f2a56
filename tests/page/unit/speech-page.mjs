// The speech view's sources in one scope with the UI kit, the audio toolkit and a
// document of stand-in elements, so its pure functions run under Node.
import { loadPage } from './page-scope.mjs';
import { FakeStorage } from './fake-storage.mjs';

export const SPEECH = ['2-shell/00-kit.js', '2-shell/45-service.js', '3-speech/10-models.js',
  '3-speech/15-voice.js', '3-speech/20-text.js', '3-speech/25-formats.js', '3-speech/30-runs.js',
  '3-speech/35-join.js', '3-speech/40-audio.js', '3-speech/41-wav-workers.js'];

class FakeOption {
  constructor(text = '', value = text) { Object.assign(this, { text, value, disabled: false }); }
}

// Enough of an element for the sources' wiring and for what the tests read back.
// A segmented control is an element with `seg` set to its selected value.
export class FakeNode extends EventTarget {
  constructor(props = {}) {
    super();
    Object.assign(this, { value: '', textContent: '', hidden: false, disabled: false, checked: false, title: '',
      dataset: {}, children: [], seg: undefined }, props);
  }

  append(...c) { this.children.push(...c); }
  replaceChildren(...c) { this.children = c; }
  get options() { return this.children; }
  querySelector(sel) {
    return sel === 'button.on' && this.seg != null ? { dataset: { v: this.seg } } : null;
  }
  querySelectorAll() { return []; }
  focus() {}
}

// globals: stand-ins for other sections (SUB, KS, el, curPl, ...); storage: items.
export function speechPage(globals = {}, storage = {}) {
  const nodes = new Map([['fmt', new FakeNode({ seg: 'wav' })], ['stab3', new FakeNode({ seg: '0.5' })],
    ['norm', new FakeNode({ value: 'auto' })]]);
  const $ = (id) => {
    if (!nodes.has(id)) nodes.set(id, new FakeNode());
    return nodes.get(id);
  };
  const document = { getElementById: $, createElement: () => new FakeNode(), querySelectorAll: () => [] };
  const localStorage = new FakeStorage(storage);
  const scope = loadPage(SPEECH, {
    document, localStorage, Option: FakeOption, Blob, Response, window: {},
    SUB: { tier: 'creator', left: null, limit: null, reset: null },
    KS: { of: () => [{ id: 'k1', p: 'elevenlabs', key: 'sk_x' }] },
    price: () => {},
    ...globals,
  });
  return { scope, $, localStorage };
}

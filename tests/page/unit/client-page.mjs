// The shell's account and price sources in one scope with stand-ins for the browser:
// storage, a document of fake elements, and a fetch answered by the test.
import { loadPage } from './page-scope.mjs';
import { FakeStorage } from './fake-storage.mjs';

const SHELL = ['2-shell/00-kit.js', '2-shell/20-keys.js', '2-shell/30-client.js', '2-shell/32-balance.js',
  '2-shell/40-prices.js', '2-shell/45-service.js'];

// A stand-in element: what the shell's code sets on status and cost lines.
export function fakeEl(props = {}) {
  return { hidden: false, innerHTML: '', textContent: '', value: '', style: {}, options: [], ...props };
}

// fetch(url, options) answers the page's requests; unset, every request fails
// as if offline. elements: id -> fake element.
export function shellPage({ keys, fetch, elements = {}, globals = {} } = {}) {
  const localStorage = new FakeStorage(keys ? { 'fw-api-keys': JSON.stringify(keys) } : {});
  const document = new EventTarget();
  document.getElementById = (id) => elements[id] ?? null;
  const requests = [];
  const answer = fetch ?? (() => { throw new TypeError('Failed to fetch'); });
  const scope = loadPage(SHELL, {
    localStorage, document, Headers, Event,
    fetch: async (url, o = {}) => { requests.push({ url, o }); return answer(url, o); },
    // The speech section's hooks, absent here: no model chosen, no quality list.
    curModel: () => null,
    fillQual: () => {},
    ...globals,
  });
  const toEl = () => requests.filter((r) => r.url.startsWith('https://api.elevenlabs.io/'));
  return { scope, toEl, document, localStorage };
}

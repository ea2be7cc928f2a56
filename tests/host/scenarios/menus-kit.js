// What the menu scenarios share: the probe's calls, a pause, a wait for a condition,
// and the middle of an element in view pixels.
const probe = (m) => window.webkit.messageHandlers.probe.postMessage(m);
const menus = (m) => window.webkit.messageHandlers.menus.postMessage(m);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function until(what, test, ms = 10000) {
  const end = performance.now() + ms;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (performance.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}
function middle(el) {
  el.scrollIntoView({ block: 'center' });
  const r = el.getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
}

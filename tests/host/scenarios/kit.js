// What the studio scenarios share: the probe's calls, a pause, a wait for a condition
// that names the speech view's status line when it times out, and a real click.
const ask = (m) => window.webkit.messageHandlers.probe.postMessage(m);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function until(what, test, ms = 20000) {
  const end = performance.now() + ms;
  for (;;) {
    const v = test();
    if (v) return v;
    if (performance.now() > end) throw new Error('timed out waiting for ' + what + ' (status line: ' + $('msg').textContent + ')');
    await sleep(50);
  }
}
// A real click at the fraction `fx` of the element's width, in its middle. A press right
// after a view switch may not reach the page yet, hence the pause.
async function click(target, fx = 0.5) {
  const el = typeof target === 'string' ? document.querySelector(target) : target;
  if (!el) throw new Error('nothing to click: ' + target);
  el.scrollIntoView({ block: 'center' });
  await sleep(250);
  const r = el.getBoundingClientRect();
  await ask({ click: [r.left + r.width * fx, r.top + r.height / 2] });
}

// The page's one playback slot: every play button is a player, and starting one stops
// whichever played before.

const PLAY = '<svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" fill="#fff"><path d="M3 1.5v9l7.5-4.5z"/></svg>';
const PAUSE = '<svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" fill="#fff"><rect x="2" y="1" width="3" height="10" rx="1"/><rect x="7" y="1" width="3" height="10" rx="1"/></svg>';

let stopCur = null;

function player(btn, getSrc, onTick) {
  let au = null;
  // A press while the source is still loading waits for the same answer, so one player
  // never makes two elements; `run` tells a start that a later start or a stop came since.
  let pending = null, run = 0, epoch = 0;

  const look = (on) => {
    btn.classList.toggle('on', on);
    btn.classList.remove('ld');
    btn.innerHTML = on ? PAUSE : PLAY;
    btn.setAttribute('aria-label', on ? 'Pause' : 'Abspielen');
  };

  function stop() {
    run++;
    if (au) au.pause();
    look(false);
    if (stopCur === stop) stopCur = null;
  }

  // At the end the button stops and the position returns to the start.
  function wire(a) {
    a.addEventListener('ended', () => {
      stop();
      a.currentTime = 0;
      if (onTick) onTick(a);
    });
    return a;
  }

  function load() {
    if (!pending) {
      const mine = epoch;
      pending = Promise.resolve().then(getSrc).then((src) => {
        if (src && !au && mine === epoch) au = wire(new Audio(src));
      }).finally(() => { pending = null; });
    }
    return pending;
  }

  async function start() {
    if (stopCur && stopCur !== stop) stopCur();
    stopCur = stop;
    const my = ++run;
    if (!au) {
      btn.classList.add('ld');
      let failed = false;
      try { await load(); } catch { failed = true; }
      if (my !== run) return;
      if (failed || !au) {
        btn.classList.remove('ld');
        if (stopCur === stop) stopCur = null;
        return;
      }
    }
    const a = au;
    look(true);
    const p = a.play();
    if (p && p.catch) p.catch(() => { if (my === run) stop(); });
    if (onTick) {
      const tick = () => {
        onTick(a);
        if (my === run && !a.paused && !a.ended) requestAnimationFrame(tick);
      };
      tick();
    }
  }

  // A source still loading belongs to what is replaced, so it is dropped on arrival.
  // A player that plays or loads stops first; an idle one keeps its button as it is.
  function set(a) {
    epoch++;
    if (a === au) return;
    if (stopCur === stop) stop();
    else if (au) au.pause();
    au = a ? wire(a) : null;
  }

  btn.innerHTML = PLAY;
  btn.addEventListener('click', () => (btn.classList.contains('on') ? stop() : start()));
  return { stop, start, audio: () => au, set };
}

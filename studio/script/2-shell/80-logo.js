// Title-bar logo: turns to the maker's symbol while the pointer rests on it and back
// when it leaves; a touch shows the turn and the way back once.

const LOGO_TOUCH_MS = 1400;

// Re-adding a class restarts its animation only after a style recalculation.
function restartClass(el, cls) {
  void el.offsetWidth;
  el.classList.add(cls);
}

function logoFlip() {
  const logo = $('logo');
  if (!logo || matchMedia('(prefers-reduced-motion: reduce)').matches) return;
  // Mouse events, not pointer events: a touch ends in a pointer leave that would turn
  // the logo back at once.
  logo.addEventListener('mouseenter', () => {
    logo.classList.remove('unspin');
    logo.classList.add('spin');
  });
  logo.addEventListener('mouseleave', () => {
    if (!logo.classList.contains('spin')) return;
    logo.classList.remove('spin');
    restartClass(logo, 'unspin');
  });
  logo.addEventListener('touchstart', () => {
    logo.classList.remove('spin', 'unspin');
    restartClass(logo, 'spin');
    setTimeout(() => {
      logo.classList.remove('spin');
      restartClass(logo, 'unspin');
    }, LOGO_TOUCH_MS);
  }, { passive: true });
}

logoFlip();

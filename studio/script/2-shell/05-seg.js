// Segmented controls: a click selects its button and announces the value, also
// when that button was already selected.
for (const seg of document.querySelectorAll('.seg')) {
  seg.addEventListener('click', (e) => {
    const b = e.target.closest('button');
    if (!b || !seg.contains(b) || b.disabled) return;
    for (const o of seg.querySelectorAll('button')) {
      o.classList.toggle('on', o === b);
      o.setAttribute('aria-pressed', o === b ? 'true' : 'false');
    }
    seg.dispatchEvent(new CustomEvent('change', { detail: b.dataset.v }));
  });
}

// Segmented controls: a click selects its button and announces the value, also
// when that button was already selected.
for (const seg of document.querySelectorAll('.seg')) {
  seg.addEventListener('click', (e) => {
    const b = e.target.closest('button');
    if (!b || !seg.contains(b) || b.disabled) return;
    segSet(seg.id, b.dataset.v);
    seg.dispatchEvent(new CustomEvent('change', { detail: b.dataset.v }));
  });
}

// Drop zones of the recording views: a click, Enter or Space opens the zone's file
// chooser, a drag over it marks it, and dropped or chosen files go to `take`.

// Sizes of recordings as the views show them: MiB with one decimal.
function mbText(bytes) {
  return deFixed(bytes / 1048576, 1) + ' MB';
}

function dropZone(zone, input, take) {
  const open = () => input.click();
  // The chooser sits inside the zone, so its own click bubbles up here and must not
  // ask for a second chooser.
  zone.addEventListener('click', (e) => { if (e.target !== input) open(); });
  zone.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    e.preventDefault();
    open();
  });
  for (const type of ['dragenter', 'dragover']) {
    zone.addEventListener(type, (e) => { e.preventDefault(); zone.classList.add('over'); });
  }
  for (const type of ['dragleave', 'drop']) {
    zone.addEventListener(type, (e) => { e.preventDefault(); zone.classList.remove('over'); });
  }
  zone.addEventListener('drop', (e) => take([...(e.dataTransfer ? e.dataTransfer.files : [])]));
  // Cleared after each choice, so that choosing the same file again is a change too.
  input.addEventListener('change', () => {
    const files = [...input.files];
    input.value = '';
    take(files);
  });
}

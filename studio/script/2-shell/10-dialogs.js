// The two modal dialogs: cost confirmation before a paid run, and name input.

// Shows `box` as a modal dialog and calls `focus` 30 ms later, once the click that
// opened it is over. Answers { result, close }: close(v) removes the dialog and
// settles `result` with v, the first time only. With `dismiss` given, Escape
// anywhere and a click beside the box close it with that value.
function modal(box, focus, dismiss) {
  const overlay = mk('div', 'cmodal');
  overlay.setAttribute('role', 'dialog');
  overlay.setAttribute('aria-modal', 'true');
  overlay.append(box);
  document.body.append(overlay);
  let resolve;
  const result = new Promise((r) => { resolve = r; });
  let open = true;
  const onKey = (e) => { if (e.key === 'Escape') close(dismiss); };
  function close(v) {
    if (!open) return;
    open = false;
    overlay.remove();
    document.removeEventListener('keydown', onKey);
    resolve(v);
  }
  if (dismiss !== undefined) {
    document.addEventListener('keydown', onKey);
    overlay.addEventListener('click', (e) => { if (e.target === overlay) close(dismiss); });
  }
  setTimeout(focus, 30);
  return { result, close };
}

function dialogButtons(yesLabel) {
  const row = mk('div', 'row');
  const no = mkBtn('btn cno', 'Abbrechen');
  const yes = mkBtn('btn cyes', yesLabel);
  row.append(no, yes);
  return { row, no, yes };
}

function confirmCost({ what, usd, credits, extra, yes } = {}) {
  const eur = typeof usd === 'number' && Number.isFinite(usd) ? usd * PRICE.fx : null;
  const box = mk('div', 'cbox');
  box.append(mk('h3', '', 'Sind Sie sicher?'), mk('div', 'cwhat', what ?? ''));
  box.append(mk('div', 'camt', eur === null ? 'Preis unbekannt' : 'ca. ' + money(eur) + ' €'));
  let note = 'Der Preis konnte gerade nicht berechnet werden.';
  if (eur !== null) {
    note = 'ca. ' + money(eur) + ' € gehen von Ihrem ElevenLabs-Konto';
    if (typeof credits === 'number' && credits) note += ' · ≈ ' + deNum(Math.round(credits)) + ' Credits';
  }
  box.append(mk('div', 'hint', note));
  if (extra) box.append(mk('div', 'hint cextra', extra));
  const b = dialogButtons(yes || 'Ja, erzeugen');
  box.append(b.row);
  const d = modal(box, () => b.yes.focus(), false);
  b.yes.onclick = () => d.close(true);
  b.no.onclick = () => d.close(false);
  return d.result;
}

function askName(title, def) {
  const box = mk('div', 'cbox');
  const input = mk('input');
  input.type = 'text';
  input.value = def || '';
  box.append(mk('h3', '', title), input);
  const b = dialogButtons('Speichern');
  box.append(b.row);
  const d = modal(box, () => { input.focus(); input.select(); });
  const save = () => d.close(input.value.trim() || null);
  b.yes.onclick = save;
  b.no.onclick = () => d.close(null);
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') save();
    else if (e.key === 'Escape') d.close(null);
  });
  return d.result;
}

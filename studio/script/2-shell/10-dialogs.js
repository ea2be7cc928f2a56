// The two modal dialogs: cost confirmation before a paid run, and name input.


function modal(box) {
  const overlay = mk('div', 'cmodal');
  overlay.setAttribute('role', 'dialog');
  overlay.setAttribute('aria-modal', 'true');
  overlay.append(box);
  document.body.append(overlay);
  return overlay;
}

function dialogButtons(yesLabel) {
  const row = mk('div', 'row');
  const no = mk('button', 'btn cno', 'Abbrechen');
  const yes = mk('button', 'btn cyes', yesLabel);
  no.type = 'button';
  yes.type = 'button';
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
  const overlay = modal(box);
  return new Promise((resolve) => {
    let open = true;
    const onKey = (e) => { if (e.key === 'Escape') done(false); };
    function done(v) {
      if (!open) return;
      open = false;
      overlay.remove();
      document.removeEventListener('keydown', onKey);
      resolve(v);
    }
    document.addEventListener('keydown', onKey);
    b.yes.onclick = () => done(true);
    b.no.onclick = () => done(false);
    overlay.addEventListener('click', (e) => { if (e.target === overlay) done(false); });
    setTimeout(() => b.yes.focus(), 30);
  });
}

function askName(title, def) {
  const box = mk('div', 'cbox');
  const input = mk('input');
  input.type = 'text';
  input.value = def || '';
  box.append(mk('h3', '', title), input);
  const b = dialogButtons('Speichern');
  box.append(b.row);
  const overlay = modal(box);
  return new Promise((resolve) => {
    let open = true;
    function done(v) {
      if (!open) return;
      open = false;
      overlay.remove();
      resolve(v);
    }
    const save = () => done(input.value.trim() || null);
    b.yes.onclick = save;
    b.no.onclick = () => done(null);
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') save();
      else if (e.key === 'Escape') done(null);
    });
    setTimeout(() => { input.focus(); input.select(); }, 30);
  });
}

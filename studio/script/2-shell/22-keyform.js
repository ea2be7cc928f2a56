// The form that checks and stores one key. Everything from the store or a provider
// reaches the page as text, never as markup.

function keyHint(hint, p, use) {
  const a = mk('a', '', PROV[p].url.replace(/^https?:\/\//, ''));
  a.href = PROV[p].url;
  a.target = '_blank';
  a.rel = 'noopener noreferrer';
  hint.replaceChildren('Key holen: ', a, ' · ');
  if (!use.includes(p)) return hint.append('wird gespeichert und von anderen Kestrin-Apps genutzt');
  const here = mk('span', '', 'wird in dieser App genutzt');
  here.style.color = 'var(--l1)';
  hint.append(here);
}

function provSelect(use) {
  const sel = mk('select', 'kp');
  sel.setAttribute('aria-label', 'Plattform');
  for (const g of provOptions(use)) {
    if (!g.opts.length) continue;
    const og = mk('optgroup');
    og.label = g.label;
    for (const o of g.opts) {
      const op = mk('option', '', o.text);
      op.value = o.value;
      og.append(op);
    }
    sel.append(og);
  }
  return sel;
}

// Checks a key as the form demands; answers the error text, or '' when it may go on.
function keyProblem(p, key) {
  if (key.length < 8) return 'Bitte einen gültigen API-Key einfügen.';
  if (p === 'elevenlabs' && !key.startsWith(EL_PREFIX)) {
    return `Der ElevenLabs-Key beginnt mit „${EL_PREFIX}“. Bitte den Key selbst einfügen, nicht die Key-ID.`;
  }
  return '';
}

function keyStored(p, checked, use) {
  let m = '✓ ' + PROV[p].name + (checked ? '-Key gespeichert und geprüft.' : '-Key gespeichert.');
  if (!use.includes(p)) m += ' Für diese App brauchst du noch einen Key von ' + use.map((u) => PROV[u].name).join(' oder ') + '.';
  return m;
}

function textInput(cls, type, label) {
  const n = mk('input', cls);
  n.type = type;
  n.setAttribute('aria-label', label);
  return n;
}

// The form's elements: provider select, label and key fields, buttons, hint, status.
function keyFormParts(use, opt) {
  const f = mk('div', 'kform');
  const cap = mk('label', 'field');
  const sel = provSelect(use);
  cap.append(mk('span', '', 'Plattform'), sel);
  const kl = textInput('kl', 'text', 'Name');
  kl.placeholder = 'Name (optional), z. B. Firma';
  const kk = textInput('kk', 'password', 'API-Key');
  kk.autocomplete = 'off';
  kk.spellcheck = false;
  const go = mkBtn('btn p kgo', opt.btn || 'Hinzufügen');
  const row = mk('div', 'keyrow');
  row.append(kk, go);
  if (opt.cancel) {
    const x = mkBtn('btn kx', 'Abbrechen');
    x.onclick = () => { f.remove(); opt.cancel(); };
    row.append(x);
  }
  const hint = mk('div', 'kh hint');
  const km = mk('div', 'km msg');
  km.setAttribute('role', 'status');
  const nameRow = mk('div', 'row');
  nameRow.append(kl);
  f.append(cap, nameRow, row, hint, km);
  return { f, sel, kl, kk, go, hint, km };
}

function keyForm(box, use, onAdd, opt = {}) {
  const { f, sel, kl, kk, go, hint, km } = keyFormParts(use, opt);
  const chosen = () => {
    kk.placeholder = PROV[sel.value].ph;
    keyHint(hint, sel.value, use);
  };
  const submit = async () => {
    const p = sel.value;
    const key = kk.value.trim();
    const bad = keyProblem(p, key);
    if (bad) return say(km, bad, 'err');
    say(km, 'Prüfe Key …');
    const ok = await validateKey(p, key);
    if (ok === false) return say(km, `Dieser Key wird von ${PROV[p].name} abgelehnt. Bitte prüfen.`, 'err');
    let e;
    try {
      e = KS.add(p, key, kl.value);
    } catch (err) {
      return say(km, 'Der Key wurde nicht gespeichert. ' + err.message, 'err');
    }
    kk.value = kl.value = '';
    say(km, keyStored(p, ok, use), 'ok');
    onAdd(e);
  };
  sel.onchange = chosen;
  go.onclick = submit;
  kk.onkeydown = (ev) => { if (ev.key === 'Enter') { ev.preventDefault(); submit(); } };
  chosen();
  box.append(f);
  return f;
}

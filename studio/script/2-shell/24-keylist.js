// The key list of the keys view and the first-run setup screen.
function keyRow(e, use, onDelete) {
  const mine = use.includes(e.p);
  const row = mk('div', mine ? 'krow' : 'krow other');
  const label = String(e.label ?? PROV[e.p].name) + (mine ? '' : ' · für andere Apps');
  const del = mkBtn('del', '×');
  del.title = 'Key entfernen';
  del.setAttribute('aria-label', 'Key entfernen');
  del.onclick = onDelete;
  row.append(mk('span', 'pv', PROV[e.p].name), mk('span', 'nm', label), mk('code', '', mask(e.key)), del);
  return row;
}

function keysCard(box, use, onChange) {
  const list = mk('div', 'keys');
  box.replaceChildren(list);
  const draw = (problem) => {
    const all = KS.all();
    const rows = [...all.filter((e) => use.includes(e.p)), ...all.filter((e) => !use.includes(e.p))];
    list.replaceChildren(...rows.map((e) => keyRow(e, use, () => {
      try {
        KS.remove(e.id);
      } catch (err) {
        return draw('Der Key wurde nicht entfernt. ' + err.message);
      }
      draw();
      onChange();
    })));
    if (problem) {
      const m = mk('div');
      say(m, problem, 'err');
      list.append(m);
    }
    const plus = mkBtn('plus');
    plus.append(mk('b', '', '+'), ' Weiteren API-Key hinzufügen');
    plus.onclick = () => {
      plus.remove();
      keyForm(list, use, () => setTimeout(() => { draw(); onChange(); }, 900), { cancel: () => draw() });
    };
    list.append(plus);
  };
  draw();
}

// o: icon, title, text, steps (markup of the caller), allowed, onDone
function setupScreen(box, o) {
  const w = mk('div', 'setup setupwrap');
  const icon = mk('img', 'icon');
  icon.src = o.icon;
  icon.alt = '';
  const h = mk('h2', '', o.title);
  const p = mk('p', 'hint', o.text);
  h.style.textAlign = p.style.textAlign = 'center';
  const ol = mk('ol');
  for (const s of o.steps) ol.append(Object.assign(mk('li'), { innerHTML: s }));
  const kbox = mk('div', 'kbox');
  w.append(icon, h, p, ol, kbox,
    mk('p', 'hint', 'Der Key bleibt nur auf diesem Gerät gespeichert und geht direkt an ElevenLabs, nicht an Ferrowind.'));
  box.replaceChildren(w);
  keyForm(kbox, o.allowed, (e) => {
    if (o.allowed.includes(e.p)) setTimeout(() => o.onDone(e), 700);
  }, { btn: 'Speichern und starten' });
}

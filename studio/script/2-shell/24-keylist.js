// The key list of the keys view and the first-run setup screen.
function keyRow(e, use, onDelete) {
  const mine = use.includes(e.p);
  const row = mkEl('div', mine ? 'krow' : 'krow other');
  const label = String(e.label ?? PROV[e.p].name) + (mine ? '' : ' · für andere Apps');
  const del = mkEl('button', 'del', '×');
  del.type = 'button';
  del.title = 'Key entfernen';
  del.setAttribute('aria-label', 'Key entfernen');
  del.onclick = onDelete;
  row.append(mkEl('span', 'pv', PROV[e.p].name), mkEl('span', 'nm', label), mkEl('code', '', mask(e.key)), del);
  return row;
}

function keysCard(box, use, onChange) {
  const list = mkEl('div', 'keys');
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
      const m = mkEl('div');
      say(m, problem, 'err');
      list.append(m);
    }
    const plus = mkEl('button', 'plus');
    plus.type = 'button';
    plus.append(mkEl('b', '', '+'), ' Weiteren API-Key hinzufügen');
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
  const w = mkEl('div', 'setup setupwrap');
  const icon = mkEl('img', 'icon');
  icon.src = o.icon;
  icon.alt = '';
  const h = mkEl('h2', '', o.title);
  const p = mkEl('p', 'hint', o.text);
  h.style.textAlign = p.style.textAlign = 'center';
  const ol = mkEl('ol');
  for (const s of o.steps) ol.append(Object.assign(mkEl('li'), { innerHTML: s }));
  const kbox = mkEl('div', 'kbox');
  w.append(icon, h, p, ol, kbox,
    mkEl('p', 'hint', 'Der Key bleibt nur auf diesem Gerät gespeichert und geht direkt an ElevenLabs, nicht an Ferrowind.'));
  box.replaceChildren(w);
  keyForm(kbox, o.allowed, (e) => {
    if (o.allowed.includes(e.p)) setTimeout(() => o.onDone(e), 700);
  }, { btn: 'Speichern und starten' });
}

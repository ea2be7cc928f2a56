// Account state and the sidebar's balance box.
const SUB = { tier: 'creator', left: null, limit: null, reset: null };

const subNum = (v) => (v === undefined || v === null || v === '' || !Number.isFinite(Number(v)) ? null : Number(v));

// The account state of a subscription answer. Without a credit limit the balance is
// unknown (left null), so no run is refused over a figure the service did not send.
function subOf(s) {
  const limit = subNum(s.character_limit);
  const left = Math.max(0, (limit ?? 0) - (subNum(s.character_count) ?? 0));
  return {
    tier: tierKey(s.tier),
    limit: limit ?? 0,
    left: limit === null ? null : left,
    reset: subNum(s.next_character_count_reset_unix) || null,
    shown: limit === null ? 0 : left,
  };
}

function showBalance(s, sub) {
  const b = mk('b', '', String(s.tier ?? ''));
  $('balT').replaceChildren('Guthaben · Tarif ', b);
  $('balB').style.width = (sub.limit ? Math.round(sub.shown / sub.limit * 100) : 0) + '%';
  let t = deNum(sub.shown) + ' von ' + deNum(sub.limit) + ' Credits übrig';
  if (sub.reset) t += ' · neu ab ' + deDay(new Date(sub.reset * 1000));
  $('balS').textContent = t;
  $('bal').hidden = false;
}

async function loadSub() {
  try {
    const s = await elJ(OPS.subscription());
    const sub = subOf(s);
    showBalance(s, sub);
    const { tier, limit, left, reset } = sub;
    Object.assign(SUB, { tier, limit, left, reset });
  } catch {
    if ($('bal')) $('bal').hidden = true;
  }
  if ($('qual') && $('qual').options.length) fillQual();
  price();
}

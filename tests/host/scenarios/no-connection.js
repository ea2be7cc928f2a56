// The start-up when the speech service cannot be reached: waits for the status line's
// error and answers what the page shows.
const end = performance.now() + 15000;
while (!/err/.test($('msg').className) && performance.now() < end) await new Promise((ok) => setTimeout(ok, 50));
let raw = null;
try { await fetch(API + '/v1/models'); } catch (e) { raw = e.message; }
return { msg: $('msg').textContent, cls: $('msg').className, balanceHidden: $('bal').hidden, fx: PRICE.fx, raw };

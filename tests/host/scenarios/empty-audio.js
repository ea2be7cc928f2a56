// The page's decoding of an empty blob, which this engine's own decoder never answers.
// Answers how it settled, or "no answer" after 5 s.
const settle = (p) => Promise.race([
  p.then(() => 'decoded', (e) => 'failed: ' + (e && e.message)),
  new Promise((ok) => setTimeout(() => ok('no answer'), 5000)),
]);
return { page: await settle(decode(new Blob([]))) };

// The studio's first font, "-apple-system", against the engine's own lookup of the names
// that the desktop's face stands in for: the faces in the page, and a line of the
// studio's text drawn both ways in each weight it uses and several sizes, with the
// count of lit and of differing pixel channels.
const faces = [...document.fonts]
  .filter((f) => f.family.replace(/"/g, '') === '-apple-system')
  .map((f) => ({ weight: f.weight, status: f.status }));
const TEXT = 'Stimme wählen · 44,1 kHz · Kosten 1.234,50 € · ÄÖÜß „Verlauf“ …';
const draw = (font) => {
  const cv = document.createElement('canvas');
  cv.width = 900;
  cv.height = 48;
  const ctx = cv.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.font = font;
  ctx.fillText(TEXT, 4, 36);
  return ctx.getImageData(0, 0, cv.width, cv.height).data;
};
const cases = [];
for (const weight of [400, 500, 600, 700]) {
  for (const size of [10.5, 13, 17, 30]) {
    const face = draw(`${weight} ${size}px "-apple-system"`);
    const stack = draw(`${weight} ${size}px "SF Pro Text", "Helvetica Neue", Arial, Helvetica`);
    let lit = 0, differ = 0;
    for (let i = 0; i < face.length; i++) {
      if (face[i]) lit++;
      if (face[i] !== stack[i]) differ++;
    }
    cases.push({ weight, size, lit, differ });
  }
}
return { faces, cases };

// The speech view's selects beside its seed field, the quality select holding the
// longest quality text, captured as drawn. The text before this one sets SHOT, where
// the capture goes. Answers each field's box [left, top, right, bottom], its padding,
// and the width the quality text takes in the field's font.
await until('the studio', () => !document.getElementById('app').hidden);
await probe({ wheel: [innerWidth / 2, -12, 0] });  // the pointer off the page: nothing hovered
document.getElementById('setDet').open = true;
const qual = document.getElementById('qual');
const text = '44,1 kHz · aus MP3 192 umgewandelt';
qual.replaceChildren(new Option(text, 'x'));
qual.scrollIntoView({ block: 'center' });
await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
await sleep(300);
const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const s = getComputedStyle(qual);
const pen = document.createElement('canvas').getContext('2d');
pen.font = `${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
return {
  captured: await probe({ capture: SHOT }),
  quality: box(qual), language: box(document.getElementById('lang')), seed: box(document.getElementById('seed')),
  padding: [parseFloat(s.paddingLeft), parseFloat(s.paddingRight)],
  textWidth: pen.measureText(text).width,
};

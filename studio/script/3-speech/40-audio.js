// Audio toolkit: one audio context for decoding and making buffers, the WAV writers,
// joining of parts, and the waveform of a result row. Nothing plays through the context.

let AC = null;

function ac() {
  if (!AC) AC = new (window.AudioContext || window.webkitAudioContext)();
  return AC;
}

// Decoding resamples to its context's rate. Given a rate, an offline context at that
// rate decodes instead, so a WAV written from the samples has the rate its note names;
// without one, or where the engine has no offline context, the page's context decodes.
function decoderAt(rate) {
  const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
  return Offline && rate >= 8000 && rate <= 96000 ? new Offline(1, 1, rate) : ac();
}

// Older engines answer only through the callbacks, newer ones also with a promise;
// whichever comes first settles. Reading the blob already yields a fresh copy, which the
// decoder may detach.
async function decode(blob, rate) {
  const bytes = await blob.arrayBuffer();
  return new Promise((ok, fail) => {
    const no = (e) => fail(e || new Error('Die Audiodaten konnten nicht gelesen werden.'));
    const p = decoderAt(rate).decodeAudioData(bytes, ok, no);
    if (p && p.then) p.then(ok, no);
  });
}

const WAV_TOO_BIG = 'Das Ergebnis ist zu lang für eine WAV-Datei (mehr als 4 GB). Wähle MP3 oder teile es auf.';

// The 44-byte header of a plain PCM WAV. An odd data chunk is followed by one pad byte,
// which the RIFF size counts and the data length does not.
function wavHead(ch, rate, bits, len) {
  const riff = 36 + len + (len & 1);
  if (riff > 0xFFFFFFFF) throw new Error(WAV_TOO_BIG);
  const h = new DataView(new ArrayBuffer(44)), bytes = bits / 8;
  const tag = (at, s) => { for (let i = 0; i < 4; i++) h.setUint8(at + i, s.charCodeAt(i)); };
  tag(0, 'RIFF'); h.setUint32(4, riff, true); tag(8, 'WAVE');
  tag(12, 'fmt '); h.setUint32(16, 16, true); h.setUint16(20, 1, true); h.setUint16(22, ch, true);
  h.setUint32(24, rate, true); h.setUint32(28, rate * ch * bytes, true);
  h.setUint16(32, ch * bytes, true); h.setUint16(34, bits, true);
  tag(36, 'data'); h.setUint32(40, len, true);
  return h.buffer;
}

function wavBlob(head, data, len) {
  return new Blob(len & 1 ? [head, data, new Uint8Array(1)] : [head, data], { type: 'audio/wav' });
}

function wavFromPCM(pcm, rate, ch) {
  return wavBlob(wavHead(ch, rate, 16, pcm.byteLength), pcm, pcm.byteLength);
}

function wavFromBuffer(ab) {
  const ch = ab.numberOfChannels, frames = ab.length, len = frames * ch * 3;
  const head = wavHead(ch, ab.sampleRate, 24, len);
  const out = new Uint8Array(len);
  if (ch === 1 && LITTLE_END) put24Mono(ab.getChannelData(0), frames, out);
  else for (let c = 0; c < ch; c++) put24(ab.getChannelData(c), frames, out, c * 3, ch * 3);
  return wavBlob(head, out, len);
}

// One sample as a signed 24-bit value: clamped to ±1, negatives scaled by 2^23 and the
// rest by 2^23-1, rounded half up, NaN as 0. The sign bit of the sample's float bits
// picks the scale without a branch, which noisy audio would mispredict; the products
// are exact for float32 input, so the floor is the rounding itself.
function s24(s, bits) {
  if (!(s >= -1 && s <= 1)) return s > 1 ? 0x7FFFFF : s < -1 ? -0x800000 : 0;
  return Math.floor(s * (0x7FFFFF - (bits >> 31)) + 0.5);
}

function bitsOf(src) {
  return new Int32Array(src.buffer, src.byteOffset, src.length);
}

function put24(src, frames, out, at, stride) {
  const u = bitsOf(src);
  for (let i = 0, o = at; i < frames; i++, o += stride) {
    const v = s24(src[i], u[i]);
    out[o] = v; out[o + 1] = v >> 8; out[o + 2] = v >> 16;
  }
}

const LITTLE_END = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// Mono, the common case: four samples make three 32-bit words, a third of the stores.
function put24Mono(src, frames, out) {
  // Plain arithmetic: frames * 3 passes 2^31 for long mono results, where a shift wraps.
  const w = new Uint32Array(out.buffer, 0, Math.floor(frames * 3 / 4)), u = bitsOf(src);
  let i = 0, o = 0;
  for (; i + 3 < frames; i += 4, o += 3) {
    const a = s24(src[i], u[i]) & 0xFFFFFF, b = s24(src[i + 1], u[i + 1]) & 0xFFFFFF;
    const c = s24(src[i + 2], u[i + 2]) & 0xFFFFFF, d = s24(src[i + 3], u[i + 3]) & 0xFFFFFF;
    w[o] = a | (b << 24);
    w[o + 1] = (b >>> 8) | (c << 16);
    w[o + 2] = (c >>> 16) | (d << 8);
  }
  put24(src.subarray(i), frames - i, out, i * 3, 3);
}

function joinBuffers(list) {
  const rate = list[0].sampleRate;
  const chs = Math.max(...list.map((b) => b.numberOfChannels));
  const gap = Math.round(rate * 0.12);
  const len = list.reduce((n, b) => n + b.length, 0) + gap * (list.length - 1);
  const out = ac().createBuffer(chs, len, rate);
  let at = 0;
  for (const b of list) {
    for (let c = 0; c < chs; c++) {
      out.getChannelData(c).set(b.getChannelData(Math.min(c, b.numberOfChannels - 1)), at);
    }
    at += b.length + gap;
  }
  return out;
}

function isWav(b) {
  return b instanceof Blob && /wav/i.test(b.type);
}

function peaks(ab, n) {
  const d = ab.getChannelData(0), len = ab.length, step = Math.max(1, Math.floor(len / n));
  const pk = new Array(n).fill(0);
  let top = 0;
  for (let i = 0; i < n; i++) {
    const m = binPeak(d, i * step, Math.min((i + 1) * step, len));
    pk[i] = m;
    if (m > top) top = m;
  }
  return top ? pk.map((v) => v / top) : pk;
}

// Largest magnitude of every fourth sample from `from` up to `end`. Four running maxima
// keep the loop free of dependent compares; Math.abs keeps it free of sign branches.
function binPeak(d, from, end) {
  let a = 0, b = 0, c = 0, e = 0, j = from;
  for (; j + 12 < end; j += 16) {
    const v = Math.abs(d[j]), w = Math.abs(d[j + 4]), x = Math.abs(d[j + 8]), y = Math.abs(d[j + 12]);
    if (v > a) a = v;
    if (w > b) b = w;
    if (x > c) c = x;
    if (y > e) e = y;
  }
  for (; j < end; j += 4) {
    const v = Math.abs(d[j]);
    if (v > a) a = v;
  }
  return Math.max(a, b, c, e);
}

function drawWave(cv, pk, prog) {
  const W = cv.clientWidth, H = cv.clientHeight;
  if (!W) return;
  const r = Math.min(2, window.devicePixelRatio || 1);
  cv.width = Math.max(1, Math.round(W * r));
  cv.height = Math.round(H * r);
  const g = cv.getContext('2d');
  g.scale(r, r);
  const n = pk.length, w = W / n, bw = Math.max(1.5, w - 1.5);
  // One path per colour: the played bars, then the rest.
  for (const played of [true, false]) {
    g.beginPath();
    for (let i = 0; i < n; i++) {
      if ((i / n < prog) !== played) continue;
      const h = Math.max(2, pk[i] * (H - 2)), x = i * w + 0.5, y = (H - h) / 2;
      if (g.roundRect) g.roundRect(x, y, bw, h, 1); else g.rect(x, y, bw, h);
    }
    g.fillStyle = played ? '#B48AF7' : 'rgba(255,255,255,.24)';
    g.fill();
  }
}

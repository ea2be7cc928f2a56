// Audio toolkit: one audio context for decoding, the WAV writers, joining of parts,
// and the waveform of a result row. Nothing plays through the context.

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
// decoder may detach. Some engines' decoders never settle for no bytes at all, so an
// empty blob fails here.
async function decode(blob, rate) {
  const bytes = await blob.arrayBuffer();
  const unreadable = () => new Error('Die Audiodaten konnten nicht gelesen werden.');
  if (!bytes.byteLength) throw unreadable();
  return new Promise((ok, fail) => {
    const no = (e) => fail(e || unreadable());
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

// parts: the data chunk's bytes, as Blob parts.
function wavBlob(head, parts, len) {
  return new Blob([head, ...parts, ...(len & 1 ? [new Uint8Array(1)] : [])], { type: 'audio/wav' });
}

function wavFromPCM(pcm, rate, ch) {
  return wavBlob(wavHead(ch, rate, 16, pcm.byteLength), [pcm], pcm.byteLength);
}

// Frames per slice of a 24-bit WAV's data written in the page (a multiple of four, for
// the mono packing): some 87 s at 48 kHz, so that a part of the usual length goes into
// one Blob. Every Blob costs the engine about a millisecond beside its copy, more than
// slices the size of the core's cache would save.
const WAV_SLICE = 1 << 22;

// ab: one buffer or a joined view. Answers the WAV's Blob. The data is written slice by
// slice, each slice copied into a Blob of its own: by the WAV workers side by side where
// there are some, else here one after the other. The page never holds the whole WAV,
// nor the joined samples, beside the Blob's copy. One WAV is written at a time, as the
// workers serve one.
function wavFromBuffer(ab) {
  const mine = wavTurn.then(() => wavWrite(ab));
  wavTurn = mine.catch(() => {});
  return mine;
}

let wavTurn = Promise.resolve();

async function wavWrite(ab) {
  const ch = ab.numberOfChannels, len = ab.length * ch * 3;
  const head = wavHead(ch, ab.sampleRate, 24, len);
  return wavBlob(head, await dataInWorkers(ab) || dataHere(ab), len);
}

// The data's Blobs written here, one slice after the other through one reused buffer.
function dataHere(ab) {
  const slices = slicesOf(ab, WAV_SLICE);
  const out = new Uint8Array(Math.max(...slices.map((s) => s.n)) * ab.numberOfChannels * 3);
  return withGaps(ab, slices, slices.map((s) => sliceBlob(s.chans, s.at, s.n, out)));
}

// The data in slices of at most `size` frames, part after part: the part's channel
// arrays (as many as the result has), the first frame and the frame count. The first
// slice of every part after the first follows a gap; an empty part still gets a slice,
// of no frames, so that its gap is not lost.
function slicesOf(ab, size) {
  const out = [];
  partsOf(ab).forEach((p, i) => {
    const chans = Array.from({ length: ab.numberOfChannels }, (_, c) => channelOf(p, c));
    for (let at = 0; at < Math.max(1, p.length); at += size) {
      out.push({ chans, at, n: Math.min(size, p.length - at), gap: i > 0 && at === 0 });
    }
  });
  return out;
}

// The slices' Blobs with the silence between parts, one Blob of zeros used at every gap.
function withGaps(ab, slices, blobs) {
  const gap = new Blob([new Uint8Array(gapOf(ab) * ab.numberOfChannels * 3)]);
  return blobs.flatMap((b, k) => (slices[k].gap ? [gap, b] : [b]));
}

// Frames at … at + n of the channels as 24-bit frames, through `slice`, a buffer of
// bytes reused from slice to slice.
function sliceBlob(chans, at, n, slice) {
  const ch = chans.length;
  if (ch === 1 && LITTLE_END) {
    const whole = n - n % 4, d = chans[0];
    put24Mono(d.subarray(at, at + whole), whole, slice);
    if (whole < n) put24(d.subarray(at + whole, at + n), n - whole, slice, whole * 3, 3);
  } else {
    chans.forEach((d, c) => put24(d.subarray(at, at + n), n, slice, c * 3, ch * 3));
  }
  return new Blob([slice.subarray(0, n * ch * 3)]);
}

// One sample as a signed 24-bit value: clamped to ±1, negatives scaled by 2^23 and the
// rest by 2^23-1, rounded half up, NaN as 0. The products are exact for float32 input,
// so the floor is the rounding itself.
function s24(s, bits) {
  if (!(s >= -1 && s <= 1)) return s > 1 ? 0x7FFFFF : s < -1 ? -0x800000 : 0;
  return round24(s, bits);
}

// A sample within ±1, scaled and rounded half up.
function round24(s, bits) {
  return Math.floor(s * scale24(bits) + 0.5);
}

// The scale of a sample within ±1, picked by the sign bit of its float bits without a
// branch, which noisy audio would mispredict.
function scale24(bits) {
  return 0x7FFFFF - (bits >> 31);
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
// A group of four within ±1, nearly every group of real audio, is scaled right here;
// s24's clamping is left for the others. Only whole groups are written: code after the
// loop that a slice never reaches would throw the optimised loop away on every call.
function put24Mono(src, frames, out) {
  // Plain arithmetic: frames * 3 passes 2^31 for long mono results, where a shift wraps.
  const w = new Uint32Array(out.buffer, 0, Math.floor(frames * 3 / 4)), u = bitsOf(src);
  for (let i = 0, o = 0; i + 3 < frames; i += 4, o += 3) {
    let a = src[i], b = src[i + 1], c = src[i + 2], d = src[i + 3];
    if (Math.abs(a) <= 1 && Math.abs(b) <= 1 && Math.abs(c) <= 1 && Math.abs(d) <= 1) {
      a = round24(a, u[i]); b = round24(b, u[i + 1]); c = round24(c, u[i + 2]); d = round24(d, u[i + 3]);
    } else {
      a = s24(a, u[i]); b = s24(b, u[i + 1]); c = s24(c, u[i + 2]); d = s24(d, u[i + 3]);
    }
    a &= 0xFFFFFF; b &= 0xFFFFFF; c &= 0xFFFFFF;
    w[o] = a | (b << 24);
    w[o + 1] = (b >>> 8) | (c << 16);
    w[o + 2] = (c >>> 16) | (d << 8);
  }
}

// Decoded parts as one result with 120 ms of silence between them, read in place: the
// WAV writer and the waveform walk the parts, so a long run is never copied into one
// buffer. It tells its shape as a buffer does (rate, channels, frames). A mono part in
// a stereo result plays on every channel.
function joinedView(list) {
  const rate = list[0].sampleRate, gap = Math.round(rate * 0.12);
  return {
    parts: list, gap, sampleRate: rate,
    numberOfChannels: Math.max(...list.map((b) => b.numberOfChannels)),
    length: list.reduce((n, b) => n + b.length, 0) + gap * (list.length - 1),
  };
}

// A plain buffer reads as a view of one part.
const partsOf = (ab) => ab.parts || [ab];
const gapOf = (ab) => ab.gap || 0;

function channelOf(part, c) {
  return part.getChannelData(Math.min(c, part.numberOfChannels - 1));
}

function isWav(b) {
  return b instanceof Blob && /wav/i.test(b.type);
}

// ab: one buffer or a joined view; the bars of its first channel.
function peaks(ab, n) {
  const len = ab.length, step = Math.max(1, Math.floor(len / n));
  const pk = new Array(n).fill(0);
  let top = 0;
  for (let i = 0; i < n; i++) {
    const m = binPeak(ab, i * step, Math.min((i + 1) * step, len));
    pk[i] = m;
    if (m > top) top = m;
  }
  return top ? pk.map((v) => v / top) : pk;
}

// The largest magnitude among every fourth sample from `from` up to `end`, counted from
// `from` across the parts and the gaps between them, whose silence never counts.
function binPeak(ab, from, end) {
  let m = 0, at = 0;
  for (const p of partsOf(ab)) {
    if (at >= end) break;
    const first = from + Math.ceil(Math.max(0, at - from) / 4) * 4, stop = Math.min(end, at + p.length);
    if (first < stop) m = Math.max(m, runPeak(p.getChannelData(0), first - at, stop - at));
    at += p.length + gapOf(ab);
  }
  return m;
}

// The same within one channel array, reading from, from + 4 … below end.
function runPeak(d, from, end) {
  const turns = end - (end - from) % TURN;
  const bits = Math.max(binPeakBits(d, from, turns), restPeakBits(d, turns, end));
  // Only a NaN's bits lie above Infinity's: such a run is read again as floats, where
  // NaN never counts.
  return bits <= INF_BITS ? floatOfBits(bits) : floatPeak(d, from, end);
}

// Samples per turn of binPeakBits' loop: eight cache lines of 16 samples.
const TURN = 128;

// The float bits of the largest magnitude among every fourth sample from `from` up to
// `end`, a whole number of turns past `from`. A float's bits without the sign bit, read
// as an integer, order as the magnitudes do, and integer compares cost less than float
// ones. The loop's own checks cost about as much as a read, and the fewer instructions
// a cache line takes, the further ahead of the reads the memory can run: one turn reads
// eight lines. Nothing follows the loop: code there that a long first bin has not yet
// reached would throw the optimised loop away.
function binPeakBits(d, from, end) {
  const u = bitsOf(d.subarray(from, end));
  let top = 0;
  for (let j = 0; j < u.length; j += TURN) {
    top = lineTop(top, u, j);
    top = lineTop(top, u, j + 16);
    top = lineTop(top, u, j + 32);
    top = lineTop(top, u, j + 48);
    top = lineTop(top, u, j + 64);
    top = lineTop(top, u, j + 80);
    top = lineTop(top, u, j + 96);
    top = lineTop(top, u, j + 112);
  }
  return top;
}

// One cache line: the samples j, j + 4, j + 8 and j + 12.
function lineTop(top, u, j) {
  return above(above(above(above(top, u[j]), u[j + 4]), u[j + 8]), u[j + 12]);
}

function above(top, bits) {
  const v = bits & 0x7FFFFFFF;
  return v > top ? v : top;
}

// The same for the last samples of a bin, fewer than a turn.
function restPeakBits(d, from, end) {
  const u = bitsOf(d.subarray(from, end));
  let top = 0;
  for (let j = 0; j < u.length; j += 4) top = above(top, u[j]);
  return top;
}

const INF_BITS = 0x7F800000;

function floatOfBits(bits) {
  return new Float32Array(new Int32Array([bits]).buffer)[0];
}

function floatPeak(d, from, end) {
  let top = 0;
  for (let j = from; j < end; j += 4) {
    const v = Math.abs(d[j]);
    if (v > top) top = v;
  }
  return top;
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

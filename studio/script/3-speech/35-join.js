// One voice-over from the parts of a run: a single part as it came, MP3 parts back to
// back, anything else decoded and joined into a 24-bit WAV.

// Decoding resamples to its context's rate; an offline context at the rate of the
// run's first format keeps the WAV at the rate its note names.
async function decodeAt(blob, rate) {
  const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
  if (!Offline || !(rate >= 8000 && rate <= 96000)) return decode(blob);
  const bytes = await blob.arrayBuffer();
  return new Promise((ok, fail) => {
    const no = (e) => fail(e || new Error('Die Audiodaten konnten nicht gelesen werden.'));
    const p = new Offline(1, 1, rate).decodeAudioData(bytes, ok, no);
    if (p && p.then) p.then(ok, no);
  });
}

const partAudio = (p) => p.wav || p.mp3;

// parts: Audio results in order; want: the run's container. Answers { blob, ab }.
async function joinParts(parts, want) {
  const rate = fmtRate(parts[0].fmt);
  let res;
  if (parts.length === 1) {
    res = { blob: partAudio(parts[0]) };
  } else if (want === 'mp3' && parts.every((p) => p.mp3)) {
    res = { blob: new Blob(parts.map((p) => p.mp3), { type: 'audio/mpeg' }) };
  } else {
    const bufs = [];
    for (const p of parts) bufs.push(await decodeAt(partAudio(p), rate));
    const ab = joinBuffers(bufs);
    res = { blob: wavFromBuffer(ab), ab };
  }
  if (want === 'wav' && !isWav(res.blob)) {
    const ab = await decodeAt(res.blob, rate);
    res = { blob: wavFromBuffer(ab), ab };
  }
  return res;
}

// One voice-over from the parts of a run: a single part as it came, MP3 parts back to
// back, anything else decoded and joined into a 24-bit WAV.

const partAudio = (p) => p.wav || p.mp3;

// parts: Audio results in order; want: the run's container. Answers { blob, ab }.
// Decoding happens at the rate of the first part's format, the rate its note names.
async function joinParts(parts, want) {
  const rate = fmtRate(parts[0].fmt);
  let res;
  if (parts.length === 1) {
    res = { blob: partAudio(parts[0]) };
  } else if (want === 'mp3' && parts.every((p) => p.mp3)) {
    res = { blob: new Blob(parts.map((p) => p.mp3), { type: 'audio/mpeg' }) };
  } else {
    const bufs = [];
    for (const p of parts) bufs.push(await decode(partAudio(p), rate));
    const ab = joinBuffers(bufs);
    res = { blob: wavFromBuffer(ab), ab };
  }
  if (want === 'wav' && !isWav(res.blob)) {
    const ab = await decode(res.blob, rate);
    res = { blob: wavFromBuffer(ab), ab };
  }
  return res;
}

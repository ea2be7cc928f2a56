// One voice-over from the parts of a run: a single part as it came, MP3 parts back to
// back, anything else decoded and joined into a 24-bit WAV; and what of the parts can
// still be kept when that fails or the run breaks off.

const partAudio = (p) => p.wav || p.mp3;
const mp3Chain = (parts) => new Blob(parts.map((p) => p.mp3), { type: 'audio/mpeg' });
const wavRes = async (ab) => ({ blob: await wavFromBuffer(ab), ab });

// parts: Audio results in order; want: the run's container. Answers { blob, ab }, ab
// the decoded samples for the row's waveform and duration (a buffer or a joined view).
// Decoding happens at the rate of the first part's format, the rate its note names.
async function joinParts(parts, want) {
  const rate = fmtRate(parts[0].fmt);
  let res;
  if (parts.length === 1) {
    res = { blob: partAudio(parts[0]) };
  } else if (want === 'mp3' && parts.every((p) => p.mp3)) {
    res = { blob: mp3Chain(parts) };
  } else {
    wavWorkers(); // they start while the parts decode
    const bufs = [];
    for (const p of parts) bufs.push(await decode(partAudio(p), rate));
    res = await wavRes(joinedView(bufs));
  }
  if (want === 'wav' && !isWav(res.blob)) {
    res = await wavRes(await decode(res.blob, rate));
  }
  return res;
}

// What of a run's paid parts still makes a voice-over when the run cannot finish (n is
// the run's chunk count): the parts received so far joined as usual while some are
// missing; else MP3 parts back to back; else the parts that decode, when some do not.
// Answers { res, kept } with kept the number of parts in it, or null.
async function joinPaid(parts, want, n) {
  if (parts.length < n) {
    try {
      return { res: await joinParts(parts, want), kept: parts.length };
    } catch { /* keep less below */ }
  }
  if (parts.every((p) => p.mp3)) return { res: { blob: mp3Chain(parts) }, kept: parts.length };
  const rate = fmtRate(parts[0].fmt);
  const bufs = [];
  for (const p of parts) {
    const ab = await decode(partAudio(p), rate).catch(() => null);
    if (ab) bufs.push(ab);
  }
  if (!bufs.length || bufs.length === parts.length) return null;
  return { res: await wavRes(joinedView(bufs)), kept: bufs.length };
}

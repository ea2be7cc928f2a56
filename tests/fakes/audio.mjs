// Real audio bytes for the fake service: 16-bit PCM and WAV drawn here, MP3 encoded
// once per format by Debian's `lame` and cached for the test run.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// A sine tone as 16-bit little-endian mono samples.
function pcm16(rate, seconds, freq = 440, amp = 0.4) {
  const n = Math.max(1, Math.round(rate * seconds));
  const out = Buffer.alloc(n * 2);
  for (let i = 0; i < n; i++) {
    out.writeInt16LE(Math.round(Math.sin((2 * Math.PI * freq * i) / rate) * amp * 32767), i * 2);
  }
  return out;
}

// A RIFF/WAVE file around 16-bit little-endian samples.
export function wav16(samples, rate, channels = 1) {
  const head = Buffer.alloc(44);
  head.write('RIFF', 0, 'ascii');
  head.writeUInt32LE(36 + samples.length, 4);
  head.write('WAVEfmt ', 8, 'ascii');
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(channels, 22);
  head.writeUInt32LE(rate, 24);
  head.writeUInt32LE(rate * channels * 2, 28);
  head.writeUInt16LE(channels * 2, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36, 'ascii');
  head.writeUInt32LE(samples.length, 40);
  return Buffer.concat([head, samples]);
}

let mp3Dir = null;
const mp3Cache = new Map();

// An MP3 of `seconds` of tone at the rate and bit rate of a format such as
// mp3_44100_128, encoded once per distinct request.
export function mp3(rate, kbps, seconds = 1, freq = 440) {
  const id = `${rate}_${kbps}_${seconds}_${freq}`;
  if (!mp3Cache.has(id)) {
    mp3Dir ??= mkdtempSync(join(tmpdir(), 'snl-mp3-'));
    const src = join(mp3Dir, `${id}.wav`);
    const dst = join(mp3Dir, `${id}.mp3`);
    writeFileSync(src, wav16(pcm16(rate, seconds, freq), rate));
    execFileSync('lame', ['--quiet', '-b', String(kbps), '--cbr', '--resample', String(rate / 1000), src, dst]);
    mp3Cache.set(id, readFileSync(dst));
  }
  return mp3Cache.get(id);
}

// The bytes and content type the service sends for an output format name
// (wav_RATE, pcm_RATE, mp3_RATE_KBPS).
export function audioFor(format, seconds = 1, freq = 440) {
  const [kind, rate, kbps] = format.split('_');
  const hz = Number(rate);
  if (kind === 'wav') return { body: wav16(pcm16(hz, seconds, freq), hz), type: 'audio/wav' };
  if (kind === 'pcm') return { body: pcm16(hz, seconds, freq), type: 'audio/pcm' };
  return { body: mp3(hz, Number(kbps), Math.max(0.25, Math.round(seconds * 4) / 4), freq), type: 'audio/mpeg' };
}

// Stand-ins for the Web Audio objects the audio toolkit touches, enough to run it
// under Node from the page's own sources.
import { loadPage } from './page-scope.mjs';

export class FakeBuffer {
  constructor(channels, length, sampleRate, data) {
    this.numberOfChannels = channels;
    this.length = length;
    this.sampleRate = sampleRate;
    this.data = data || Array.from({ length: channels }, () => new Float32Array(length));
  }
  get duration() { return this.length / this.sampleRate; }
  getChannelData(c) { return this.data[c]; }
}

// A buffer from channel arrays, as decode would hand it over.
export function bufferOf(rate, ...channels) {
  return new FakeBuffer(channels.length, channels[0].length, rate,
    channels.map((c) => Float32Array.from(c)));
}

export class FakeContext {
  constructor() { this.sampleRate = 48000; }
  createBuffer(ch, len, rate) { return new FakeBuffer(ch, len, rate); }
}

export function loadAudio(window = { AudioContext: FakeContext }) {
  return loadPage(['3-speech/40-audio.js', '3-speech/41-wav-workers.js'], { window, Blob });
}

// blob: a Blob or a promise of one, as the WAV writer answers.
export async function bytesOf(blob) {
  return new Uint8Array(await (await blob).arrayBuffer());
}

// The header fields of a 44-byte WAV header, read the way a WAV reader would.
export function header(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, 44);
  const text = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  return {
    riffId: text(0), riff: v.getUint32(4, true), wave: text(8), fmtId: text(12),
    fmtSize: v.getUint32(16, true), tag: v.getUint16(20, true), channels: v.getUint16(22, true),
    rate: v.getUint32(24, true), byteRate: v.getUint32(28, true), align: v.getUint16(32, true),
    bits: v.getUint16(34, true), dataId: text(36), dataLen: v.getUint32(40, true),
  };
}

// The WAV workers: a few threads that each turn a slice of samples into its 24-bit
// bytes and a Blob, so that the conversion and the engine's copy into the Blob, which
// take nearly all of a WAV's time, run side by side. Their code is the page's own
// writer, so it exists once. A Blob comes back by reference.

// undefined until the first WAV; then the workers, or null where the engine has none,
// the machine has too few cores for them to pay, or they failed: the page writes alone.
let WAV_WORKERS;

const WAV_WORKER_MOST = 4;

function wavWorkers() {
  if (WAV_WORKERS !== undefined) return WAV_WORKERS;
  WAV_WORKERS = null;
  if (!window.Worker) return null;
  // The page thread copies the samples for all of them, so it keeps a core of its own.
  const n = Math.min(WAV_WORKER_MOST, (navigator.hardwareConcurrency || 1) - 1);
  if (n < 2) return null;
  const code = [s24, round24, scale24, bitsOf, put24, put24Mono, sliceBlob, wavWorkerMain].join('\n')
    + `\nconst LITTLE_END = ${LITTLE_END};\nwavWorkerMain();`;
  // The address stays valid for the page's life: an engine may load the script later.
  const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  const made = [];
  try {
    for (let i = 0; i < n; i++) made.push(new Worker(url));
  } catch {
    made.forEach((w) => w.terminate());
    return null;
  }
  WAV_WORKERS = made;
  return made;
}

function dropWavWorkers() {
  if (WAV_WORKERS) WAV_WORKERS.forEach((w) => w.terminate());
  WAV_WORKERS = null;
}

// Runs in a worker. A job: one buffer of samples per channel, holding at least n frames;
// they go back with the slice's Blob, for the page to copy the next slice into. Mono is
// written over its own samples: each group of four is read before its three words are
// written, which end below the next group.
function wavWorkerMain() {
  self.onmessage = ({ data: { bufs, n } }) => {
    const out = bufs.length === 1 ? new Uint8Array(bufs[0]) : new Uint8Array(n * bufs.length * 3);
    const blob = sliceBlob(bufs.map((b) => new Float32Array(b, 0, n)), 0, n, out);
    self.postMessage({ blob, bufs }, bufs);
  };
}

// Frames per slice for the workers: small enough that two parts of a minute keep four
// workers busy. Long results pay for the many Blobs, some 40 ms at fifty parts, far
// less than the workers save them.
const WAV_WORKER_SLICE = 1 << 19;

// The data's Blobs, or null where there are no workers or they failed. Each worker has
// one slice at a time: the page copies its samples into the buffers that came back
// with the worker's last slice, so a worker never holds more than one slice.
async function dataInWorkers(ab) {
  const workers = wavWorkers();
  if (!workers) return null;
  const slices = slicesOf(ab, WAV_WORKER_SLICE), blobs = [];
  let next = 0;
  const lane = async (w) => {
    let bufs = [];
    while (next < slices.length) {
      const k = next++, { chans, at, n } = slices[k];
      bufs = chans.map((d, c) => {
        const b = bufs[c] && bufs[c].byteLength >= n * 4 ? bufs[c] : new ArrayBuffer(n * 4);
        new Float32Array(b, 0, n).set(d.subarray(at, at + n));
        return b;
      });
      ({ blob: blobs[k], bufs } = await askWorker(w, { bufs, n }, bufs));
    }
  };
  try {
    await Promise.all(workers.map(lane));
  } catch {
    dropWavWorkers();
    return null;
  }
  return withGaps(ab, slices, blobs);
}

function askWorker(w, job, transfer) {
  return new Promise((ok, fail) => {
    w.onmessage = (e) => ok(e.data);
    w.onerror = w.onmessageerror = () => fail(new Error('WAV worker failed'));
    w.postMessage(job, transfer);
  });
}

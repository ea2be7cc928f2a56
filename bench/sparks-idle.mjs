// The cost of the action-button sparks at rest: the CPU time of the real program and
// all its engine processes over 10 s, the studio open and idle in the maximized
// window, beside the same page with reduced motion (no sparks, no frame loop) in the
// same run. The same pair on the setup screen, where every action button is hidden,
// shows what hidden buttons cost. Runs alternate so that drift falls on both sides.
// The floor beside them: the same engine path with a 3 px square moved in every
// animation frame, against it standing still (bench_frame_floor); what any per-frame
// motion costs, whatever it draws. Split from it, the engine's frame clock alone: a frame
// asked for every time with nothing changed, so nothing painted.
// Usage: xvfb-run -a -s "-screen 0 1920x1080x24" node bench/sparks-idle.mjs [build-dir]
// Without a GPU render node the window paints in software (the framework's choice). With
// no DRM vblank to wait on (no GPU, or Xvfb) the engine's frame clock falls back to a fixed
// 60 Hz timer that sleeps a whole 16 ms a tick, so every figure here is at about 62 frames a
// second, near a common 60 Hz display's rate.
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const BUILD = resolve(process.argv[2] || 'build');
const ROUNDS = 3;
const SETTLE_MS = 6000;
const MEASURE_MS = 10000;
const TICKS = Number(spawnSync('getconf', ['CLK_TCK']).stdout) || 100;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One user: folders of its own, with `key` a stored key (the studio, not the setup
// screen), and with `reduce` the desktop's "no animations" setting, which the engine
// answers with prefers-reduced-motion.
function makeUser(reduce, key) {
  const home = mkdtempSync(join(tmpdir(), 'sonnelo-sparks-'));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'), XDG_RUNTIME_DIR: home };
  mkdirSync(join(home, 'config', 'gtk-3.0'), { recursive: true });
  writeFileSync(join(home, 'config', 'gtk-3.0', 'settings.ini'), `[Settings]\ngtk-enable-animations=${reduce ? 0 : 1}\n`);
  if (key) {
    const stored = spawnSync(join(BUILD, 'tests/host/window_probe'), ['store-key'], { env, encoding: 'utf8' });
    if (stored.status !== 0) throw new Error(`storing the key failed: ${stored.stderr}`);
  }
  return { home, env };
}

// The process and everything below it, from /proc.
function treeOf(root) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone meanwhile */ }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parent) if (ppid === tree[i]) tree.push(pid);
  return tree;
}

// CPU ticks (user + system) of each process, by pid.
function ticksOf(pids) {
  const out = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(pid, Number(f[11]) + Number(f[12]));
    } catch { /* gone meanwhile */ }
  }
  return out;
}

// Per cent of one core used by the program and its engine processes while it idles.
async function idleCost(reduce, key, program = 'src/app/sonnelo', args = []) {
  const user = makeUser(reduce, key);
  const app = spawn(join(BUILD, program), args, { env: user.env, stdio: 'ignore' });
  try {
    await sleep(SETTLE_MS);
    const pids = treeOf(app.pid);
    const before = ticksOf(pids);
    await sleep(MEASURE_MS);
    const after = ticksOf(pids);
    let ticks = 0;
    for (const [pid, t] of after) ticks += t - (before.get(pid) ?? t);
    return { percent: (ticks / TICKS / (MEASURE_MS / 1000)) * 100, processes: pids.length };
  } finally {
    app.kill('SIGTERM');
    await new Promise((r) => (app.exitCode !== null ? r() : app.once('exit', r)));
    rmSync(user.home, { recursive: true, force: true });
  }
}

const wm = spawn('openbox', [], { stdio: 'ignore' });  // the window is maximized as users see it
await sleep(500);
const pct = (x) => `${x.toFixed(1)} %`;
const rows = { studio: [], setup: [], floor: [], clock: [] };
try {
  for (let round = 1; round <= ROUNDS; round++) {
    for (const [page, key] of [['studio', true], ['setup', false]]) {
      const sparks = await idleCost(false, key);
      const still = await idleCost(true, key);
      rows[page].push(sparks.percent - still.percent);
      console.log(`round ${round}, ${page === 'studio' ? 'studio, button shown ' : 'setup screen, all hidden'}: ` +
        `sparks ${pct(sparks.percent)}, reduced motion ${pct(still.percent)} of one core ` +
        `(${sparks.processes} processes): sparks add ${pct(sparks.percent - still.percent)}`);
    }
    const moving = await idleCost(false, false, 'bench/bench_frame_floor');
    const looping = await idleCost(false, false, 'bench/bench_frame_floor', ['loop']);
    const resting = await idleCost(false, false, 'bench/bench_frame_floor', ['still']);
    rows.floor.push(moving.percent - resting.percent);
    rows.clock.push(looping.percent - resting.percent);
    console.log(`round ${round}, floor: a 3 px square moved every frame ${pct(moving.percent)}, frames asked for ` +
      `with nothing changed ${pct(looping.percent)}, standing still ${pct(resting.percent)}: per-frame motion adds ` +
      `${pct(moving.percent - resting.percent)}, of it the frame clock ${pct(looping.percent - resting.percent)}`);
  }
} finally {
  wm.kill('SIGTERM');
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`median: sparks add ${pct(median(rows.studio))} of one core with the button shown (goal: at most 5 %), ` +
  `${pct(median(rows.setup))} with every button hidden (goal: 0); the floor of any per-frame motion ` +
  `${pct(median(rows.floor))}, of it the frame clock ${pct(median(rows.clock))} and painting the rest`);

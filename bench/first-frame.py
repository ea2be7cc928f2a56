#!/usr/bin/env python3
"""Start-up time and memory of the program against a bare WebKitGTK window, same run.

From exec to the first drawn frame (the studio page for the program, an empty page for
the bare window), median of alternating runs; then the resident memory of each
process with its web process (and, apart, its network process) with the page open.
Without a GPU render node the program paints in software (it sets the engine's
WEBKIT_DISABLE_COMPOSITING_MODE before the engine starts) while a bare window composites
through a software GL; the bare window with that same switch is then a second reference.
Usage: bench/first-frame.py [build-dir] [runs]   (needs an X display: xvfb-run -a -s "-screen 0 1920x1080x24")
"""
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from procs import rss_kib, children

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
STUDIO = os.path.join(BUILD, "bench", "bench_studio_window")
BARE = os.path.join(BUILD, "bench", "bench_bare_window")


def start(program, env, settle=0.0):
    """Milliseconds from exec to the first frame (and to the first painted content, when
    the program tells it); with settle, also the memory then."""
    wall, t0 = time.time() * 1000, time.monotonic_ns()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = proc.stdout.readline().split()
        if len(line) != 2 or line[0] != "frame":
            raise SystemExit(f"{program} drew no frame")
        ms = (int(line[1]) - t0) / 1e6
        if program == STUDIO:
            painted = float(proc.stdout.readline().split()[1])
            ms = (ms, painted - wall if painted else float("nan"))
        memory = None
        if settle:
            time.sleep(settle)
            kids = children(proc.pid)
            web = sum(rss_kib(p) for c, p in kids if c.startswith("WebKitWebProces"))
            net = sum(rss_kib(p) for c, p in kids if c.startswith("WebKitNetworkPr"))
            memory = (rss_kib(proc.pid), web, net)
        return ms, memory
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait()


def main():
    home = tempfile.mkdtemp(prefix="sonnelo-bench-")
    wm = subprocess.Popen(["openbox"], stderr=subprocess.DEVNULL)  # maximizes both windows alike
    time.sleep(0.5)
    try:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                   XDG_CONFIG_HOME=f"{home}/config")
        # A returning user: the studio opens with a key, not on the setup screen.
        subprocess.run([STUDIO, "store-key"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=60)
        soft = None if glob.glob("/dev/dri/renderD*") else dict(env, WEBKIT_DISABLE_COMPOSITING_MODE="1")
        start(BARE, env)  # both warm: libraries and the engine's caches read once
        studio, painted, bare, bare_soft = [], [], [], []
        for i in range(RUNS):
            frame, content = start(STUDIO, env)[0]
            studio.append(frame)
            painted.append(content)
            bare.append(start(BARE, env)[0])
            if soft:
                bare_soft.append(start(BARE, soft)[0])
            print(f"run {i + 1}: studio {frame:.0f} ms (first content {content:.0f} ms), bare window {bare[-1]:.0f} ms"
                  + (f", bare window in software {bare_soft[-1]:.0f} ms" if soft else ""))
        s, p, b = statistics.median(studio), statistics.median(painted), statistics.median(bare)
        print(f"exec to first drawn frame, median of {RUNS}: studio {s:.0f} ms, bare window {b:.0f} ms, "
              f"ratio {s / b:.2f} (goal <= 1.2); the studio's first content {p:.0f} ms, ratio {p / b:.2f}")
        _, (sp, sw, sn) = start(STUDIO, env, settle=3)
        _, (bp, bw, bn) = start(BARE, env, settle=3)
        mib = lambda k: k / 1024
        print(f"resident memory 3 s after the first frame: studio {mib(sp):.0f} MiB + web process {mib(sw):.0f} MiB "
              f"= {mib(sp + sw):.0f} MiB (network process {mib(sn):.0f} MiB); bare window {mib(bp):.0f} MiB + web "
              f"process {mib(bw):.0f} MiB = {mib(bp + bw):.0f} MiB (network process {mib(bn):.0f} MiB); "
              f"ratio {(sp + sw) / (bp + bw):.2f}")
        if soft:
            q = statistics.median(bare_soft)
            _, (qp, qw, qn) = start(BARE, soft, settle=3)
            print(f"the bare window painting in software as the studio does: first frame {q:.0f} ms, ratio {s / q:.2f}; "
                  f"memory {mib(qp):.0f} MiB + web process {mib(qw):.0f} MiB = {mib(qp + qw):.0f} MiB "
                  f"(network process {mib(qn):.0f} MiB), ratio {(sp + sw) / (qp + qw):.2f}")
    finally:
        wm.terminate()
        shutil.rmtree(home, ignore_errors=True)


main()

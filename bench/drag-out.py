#!/usr/bin/env python3
"""A 60-minute 24-bit WAV row (494 MiB) with its drag-out file against the same row without
one, same run, and the file's time against cp of as many bytes on the same disk.

Each run starts the program afresh (bench_drag_out_window): it makes the row and watches
its own main loop (the longest stall) and resident memory from the row's start until the
file is complete (without a file, for 3 s); this script reads the web process's resident
memory meanwhile. Runs alternate which kind goes first; medians of all runs at the end.
Usage: bench/drag-out.py [build-dir] [runs]   (needs an X display: xvfb-run -a -s "-screen 0 1920x1080x24")
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from procs import rss_kib, web_process

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
PROGRAM = os.path.join(BUILD, "bench", "bench_drag_out_window")
BYTES = 44 + 60 * 60 * 48000 * 3


def run(mode, env):
    """The program's report, with the web process's memory rise (KiB) from the row's start."""
    proc = subprocess.Popen([PROGRAM, mode], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        if proc.stdout.readline().strip() != "start":
            raise SystemExit(f"{PROGRAM} {mode} made no audio")
        web = web_process(proc.pid)
        if web is None:
            raise SystemExit(f"{PROGRAM} {mode}: no web process found, so its memory cannot be read")
        before, peak, done = rss_kib(web), [0], threading.Event()

        def sample():
            while not done.is_set():
                peak[0] = max(peak[0], rss_kib(web))
                time.sleep(0.01)

        sampler = threading.Thread(target=sample)
        sampler.start()
        line = proc.stdout.readline()
        done.set()
        sampler.join()
        report = json.loads(line)
        report["webRiseKiB"] = peak[0] - before
        report["hostRiseKiB"] = report["hostRssPeakKiB"] - report["hostRssBeforeKiB"]
        return report
    finally:
        proc.wait(timeout=60)


def cp_ms(home):
    src, dst = f"{home}/cp-source.wav", f"{home}/data/cp-copy.wav"
    t0 = time.monotonic()
    subprocess.run(["cp", src, dst], check=True)
    ms = (time.monotonic() - t0) * 1000
    os.remove(dst)
    return ms


def main():
    home = tempfile.mkdtemp(prefix="sonnelo-bench-")
    try:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                   XDG_CONFIG_HOME=f"{home}/config")
        # A returning user: the studio opens with a key, not on the setup screen.
        subprocess.run([PROGRAM, "on", "store-key"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=60)
        with open(f"{home}/cp-source.wav", "wb") as f:
            block = bytes(range(256)) * 4096
            for at in range(0, BYTES, len(block)):
                f.write(block[:min(len(block), BYTES - at)])
        cp_ms(home)  # the source read once
        on, off, cps = [], [], []
        for i in range(RUNS):
            for mode in (("on", "off") if i % 2 == 0 else ("off", "on")):
                (on if mode == "on" else off).append(run(mode, env))
            cps.append(cp_ms(home))
            a, b = on[-1], off[-1]
            if a["bytes"] != BYTES or not a["uri"] or a["fileBytes"] != a["bytes"]:
                raise SystemExit(f"the row's file on disk does not hold the row's {a['bytes']} bytes: {a}")
            print(f"run {i + 1}: with the file: complete in {a['ms']:.0f} ms (cp {cps[-1]:.0f} ms), longest stall "
                  f"{a['stallMs']:.1f} ms, host +{a['hostRiseKiB'] / 1024:.1f} MiB, web process "
                  f"+{a['webRiseKiB'] / 1024:.1f} MiB; without: longest stall {b['stallMs']:.1f} ms, host "
                  f"+{b['hostRiseKiB'] / 1024:.1f} MiB, web process +{b['webRiseKiB'] / 1024:.1f} MiB")
        med = lambda runs, key: statistics.median(r[key] for r in runs)
        ms, cp = med(on, "ms"), statistics.median(cps)
        print(f"median of {RUNS} ({BYTES / 2**20:.0f} MiB): file complete in {ms:.0f} ms against cp {cp:.0f} ms, "
              f"ratio {ms / cp:.2f} (goal <= 2)")
        print(f"  longest main-loop stall: with the file {med(on, 'stallMs'):.1f} ms, without {med(off, 'stallMs'):.1f} ms "
              f"(goal <= 50 ms); worst single run with the file {max(r['stallMs'] for r in on):.1f} ms")
        print(f"  host resident memory rise: with the file {med(on, 'hostRiseKiB') / 1024:.1f} MiB, without "
              f"{med(off, 'hostRiseKiB') / 1024:.1f} MiB (goal <= 64 MiB)")
        print(f"  web process resident memory rise: with the file {med(on, 'webRiseKiB') / 1024:.1f} MiB, without "
              f"{med(off, 'webRiseKiB') / 1024:.1f} MiB (a full copy of the audio would be {BYTES / 2**20:.0f} MiB)")
    finally:
        shutil.rmtree(home, ignore_errors=True)


main()

"""What the benches read of running processes from /proc."""
import os


def rss_kib(pid):
    """Resident memory of pid in KiB; 0 once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    """(comm, pid) of the processes whose parent is pid."""
    found = []
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            with open(f"/proc/{p}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        if ppid == pid:
            found.append((comm, int(p)))
    return found


def web_process(pid):
    """The engine's web process started by pid, or None."""
    return next((p for comm, p in children(pid) if comm.startswith("WebKitWebProces")), None)

#!/bin/sh
# Relays a 64 MiB portal body to the page of the real window and compares the time
# with the bridge's own floor in the same run: a command of the window probe that does
# no work and answers the same relay result record, built before the window opens,
# which the page decodes as it decodes a relay answer. curl fetching the same body from
# the same loopback portal is shown beside them.
# Usage: bench/relay-64mib.sh [build-dir] [runs, 6]   (needs an X display; use xvfb-run -a)
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
WORK=$(mktemp -d)
trap 'kill $PORTAL 2>/dev/null; rm -rf "$WORK"' EXIT
mkfifo "$WORK/ready"
python3 tests/relay/portal_server.py "$WORK" portal.harrowdel.de openssl > "$WORK/ready" &
PORTAL=$!
read -r _ PORT < "$WORK/ready"

curl_ms() {
  curl -s -o /dev/null --cacert "$WORK/ca.pem" \
    --connect-to "portal.harrowdel.de:443:127.0.0.1:$PORT" -w '%{time_total}' \
    "https://portal.harrowdel.de/big?n=67108864" | awk '{printf "%.0f", $1 * 1000}'
}

# page_ms <scenario>: the page's time from its call to the body's bytes.
page_ms() {
  HOME="$WORK" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" \
    "$BUILD/tests/host/window_probe" "$1" --connect-to "::127.0.0.1:$PORT" --ca "$WORK/ca.pem" |
    tail -1 | python3 -c 'import json,sys; p=json.load(sys.stdin)["page"]; assert p["bytes"]==67108864, p; print(round(p["ms"]))'
}

# Every run opens two fresh windows, and the two go first in turn, so that neither
# scenario always meets the machine as the other left it. One run's ratio swings with
# whatever else the machine does; the medians of all runs are the figures to compare.
RUNS=${2:-6}
: > "$WORK/ratios"
for i in $(seq "$RUNS"); do
  C=$(curl_ms)
  if [ $((i % 2)) = 1 ]; then F=$(page_ms relay-floor); P=$(page_ms relay-big)
  else P=$(page_ms relay-big); F=$(page_ms relay-floor); fi
  echo "$P $F" >> "$WORK/ratios"
  echo "run $i: relay to page ${P} ms, bridge floor ${F} ms, relay/floor $(python3 -c "print(round($P/$F, 2))"); curl direct ${C} ms"
done
python3 - "$WORK/ratios" <<'PY'
import statistics, sys
runs = [tuple(map(int, line.split())) for line in open(sys.argv[1])]
relay, floor = (statistics.median(r[k] for r in runs) for k in (0, 1))
ratio = statistics.median(p / f for p, f in runs)
print(f"median of {len(runs)} runs: relay to page {relay:.0f} ms, bridge floor {floor:.0f} ms, relay/floor {ratio:.2f}")
PY

#!/bin/sh
# Relays a 64 MiB portal body to the page of the real window and compares the time
# with curl fetching the same body from the same loopback portal in the same run.
# Usage: bench/relay-64mib.sh [build-dir]   (needs an X display; use xvfb-run -a)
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

page_ms() {
  HOME="$WORK" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" \
    "$BUILD/tests/host/window_probe" relay-big --connect-to "::127.0.0.1:$PORT" --ca "$WORK/ca.pem" |
    tail -1 | python3 -c 'import json,sys; p=json.load(sys.stdin)["page"]; assert p["bytes"]==67108864, p; print(round(p["ms"]))'
}

for i in 1 2 3; do
  C=$(curl_ms)
  P=$(page_ms)
  echo "run $i: relay to page ${P} ms, curl direct ${C} ms, ratio $(python3 -c "print(round($P/$C, 2))")"
done

#!/bin/sh
# Installs every Debian package the build, the program and the tests need, and the
# npm packages of the page tests. Runs apt-get as root or through sudo.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="
  build-essential cmake pkg-config git ca-certificates
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libcurl4-openssl-dev zlib1g-dev libxtst-dev libfontconfig-dev
  nlohmann-json3-dev googletest libgtest-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  xvfb xauth openbox x11-utils xdotool dbus-daemon chromium tesseract-ocr
  python3 openssl lame sox
  hunspell-de-de hunspell-en-us
"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Node may come from another source that bundles npm; take Debian's only when absent.
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
if [ -n "$missing" ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
npm ci --no-audit --no-fund

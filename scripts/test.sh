#!/bin/sh
# Installs what is needed, builds everything and runs every test under a virtual
# X display (the real window's tests need one).
set -eu
cd "$(dirname "$0")/.."
./scripts/install.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure -j4

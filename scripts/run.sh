#!/bin/sh
# Installs what is needed, builds the program and starts it.
set -eu
cd "$(dirname "$0")/.."
./scripts/install.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target sonnelo
exec ./build/src/app/sonnelo

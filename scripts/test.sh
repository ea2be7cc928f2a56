#!/bin/sh
# Installs what is needed, builds everything and runs every test under a virtual
# X display (the real window's tests need one). Then the unit tests once more under
# AddressSanitizer: a use of freed memory passes unseen in the build above.
set -eu
cd "$(dirname "$0")/.."
./scripts/install.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure -j4

# GTK and the engine keep memory to the end on purpose, so leaks are not reported. GLib's
# slice allocator would hide freed lists and events from the sanitizer; a freed widget
# touched through GTK, which the sanitizer does not see into, shows as a critical warning.
export ASAN_OPTIONS=detect_leaks=0 G_SLICE=always-malloc G_DEBUG=fatal-criticals
cmake -S . -B build-asan -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address
cmake --build build-asan -j"$(nproc)" --target host_tests relay_tests
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build-asan -L '^(host|relay)$' --output-on-failure -j4

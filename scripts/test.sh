#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; fails on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

echo "== C++ tests (release)"
ctest --test-dir build/native --output-on-failure -j "$(nproc)"
echo "== C++ tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$(nproc)"
echo "== Fuzz corpus replay (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S engine/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$(nproc)"
ctest --test-dir build/fuzz --output-on-failure
echo "== JavaScript tests of the facades (WebAssembly engine)"
node --test tests/js/
if [ -d tests/e2e ]; then
  echo "== Page tests in Chromium"
  node --test tests/e2e/
fi
echo "All tests passed."

#!/usr/bin/env bash
# Installs what is missing, builds the test trees and runs every test; fails on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
echo "== Formatting (clang-format, Prettier)"
bash scripts/check-format.sh
bash scripts/build.sh test

echo "== C++ tests (release)"
ctest --preset native -j "$(nproc)"
echo "== C++ tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ctest --preset asan -j "$(nproc)"
echo "== Engine tests on the WebAssembly build (Node)"
ctest --preset wasm -j "$(nproc)"
echo "== Fuzz corpus replay (clang, AddressSanitizer + UndefinedBehaviorSanitizer)"
ctest --preset fuzz
echo "== JavaScript tests of the facades (WebAssembly engine)"
node --test tests/js/
if [ -d tests/e2e ]; then
  echo "== Page tests in Chromium"
  node --test tests/e2e/
fi
echo "All tests passed."

#!/usr/bin/env bash
# Builds the native engine (release and sanitizer builds), the WebAssembly engine for the page,
# and the desktop host. Outputs: build/native, build/asan, build/wasm, src/core/engine.{js,wasm}.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DACH_BUILD_HOST=ON >/dev/null
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DACH_SANITIZE=ON -DACH_BUILD_HOST=OFF >/dev/null

# The WebAssembly engine first: the host embeds everything under src/, the engine included.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S engine/wasm -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node >/dev/null
cmake --build build/wasm -j "$JOBS"

cmake --build build/native -j "$JOBS"
cmake --build build/asan -j "$JOBS"

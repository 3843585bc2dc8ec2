#!/usr/bin/env bash
# Builds a tree named in CMakePresets.json:
#   bash scripts/build.sh app     the desktop program and its WebAssembly engine (build/app)
#   bash scripts/build.sh test    every tree the tests use: native, asan, wasm (with the engine's
#                                 suite for Node) and fuzz, each with warnings as errors
# The native builds bring the WebAssembly engine (src/core/engine.{js,wasm}) up to date themselves
# before embedding the page.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs

configure() { cmake --preset "$1" "${@:2}" >/dev/null; }

case "${1:-test}" in
  app)
    configure app
    cmake --build --preset app
    ;;
  test)
    configure wasm
    cmake --build --preset wasm
    for tree in native asan fuzz; do
      configure "$tree"
      cmake --build --preset "$tree"
    done
    ;;
  *) echo "usage: build.sh app|test" >&2; exit 2 ;;
esac

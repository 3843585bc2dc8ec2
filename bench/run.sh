#!/usr/bin/env bash
# The benchmarks: builds what they need, generates the PPD files (bench/data/), installs the peer
# libraries (bench/peers/), times the checker natively and through the page's facade in Node
# against the peers' parse times, then runs the engine's micro-benchmarks.
#   bash bench/run.sh            every file (1,000 / 100,000 / 1,000,000 entries and ~200 MiB)
#   bash bench/run.sh --quick    the two small files, fewer runs, no micro-benchmarks
# Figures only: nothing here passes or fails on time.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)

export NODE_PATH=/usr/share/nodejs
[ -f build/native/build.ninja ] || cmake --preset native >/dev/null
cmake --build build/native -j "$JOBS" --target ach_bench_gen ach_bench_native ach_bench_micro
# The page's engine, brought up to date like the native build does before embedding it.
[ -f build/wasm/build.ninja ] || cmake --preset wasm -DACH_TESTS=OFF >/dev/null
cmake --build build/wasm -j "$JOBS" --target engine

# The peers, pinned; a failed install is reported per peer by the measurements.
PEERS=("@ach/ach@1.1.0" "@midlandsbank/node-nacha@0.4.0" "achkit@0.2.0")
mkdir -p bench/peers
[ -f bench/peers/package.json ] || echo '{ "name": "bench-peers", "private": true }' >bench/peers/package.json
for p in "${PEERS[@]}"; do
  name=${p%@*}
  if [ ! -f "bench/peers/node_modules/$name/package.json" ]; then
    (cd bench/peers && npm install --no-audit --no-fund --loglevel=error "${PEERS[@]}") ||
      echo "bench: could not install the peers; they will be reported as missing" >&2
    break
  fi
done

node bench/report.mjs "$@"

if [ "${1:-}" != "--quick" ]; then
  echo
  echo "== Engine micro-benchmarks (Google Benchmark, native) =="
  build/native/bench/ach_bench_micro --benchmark_min_time=0.5
fi

#!/usr/bin/env bash
# Installs the Debian packages and npm modules that are missing, by purpose:
#   bash scripts/deps.sh run    what building and running the desktop program needs
#   bash scripts/deps.sh test   that, and what the tests, tools, benchmarks and checks need
set -euo pipefail
cd "$(dirname "$0")/.."
purpose=${1:-test}

# The program's libraries at run time (the -dev packages below pull these in as well).
RUN=(libgtk-3-0 libwebkit2gtk-4.1-0)
# Building it: the compilers, the WebAssembly toolchain (with Node for emcc) and the headers.
BUILD=(cmake ninja-build g++ pkg-config emscripten libgtk-3-dev libwebkit2gtk-4.1-dev
       libglib2.0-dev nlohmann-json3-dev libbrotli-dev)
# The tests and tools: clang-format, GoogleTest (headers and sources, for the WebAssembly run), sanitizers and
# libFuzzer (clang), ICU for the fold table check, Google Benchmark, the windowed tests under Xvfb
# and WebDriver, Chromium for the page's tests.
TEST=(clang clang-format libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
      xvfb xauth webkit2gtk-driver chromium)

case "$purpose" in
  run) PKGS=("${RUN[@]}" "${BUILD[@]}") ;;
  test) PKGS=("${RUN[@]}" "${BUILD[@]}" "${TEST[@]}") ;;
  *) echo "usage: deps.sh run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm may come from elsewhere (with npm bundled); Debian's are used only when absent.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
if [ "$purpose" = test ]; then command -v npm >/dev/null 2>&1 || missing+=(npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's test tooling: playwright-core (driving Debian's Chromium) and Prettier.
# A linked node_modules belongs to another checkout and is left alone.
if [ "$purpose" = test ] && [ -f package-lock.json ] && [ ! -L node_modules ] &&
  { [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/prettier ]; }; then
  npm ci --no-audit --no-fund
fi

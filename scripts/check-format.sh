#!/usr/bin/env bash
# Fails on any C++ file that .clang-format would change and any JavaScript file that Prettier
# (.prettierrc.json) would change. With --fix, rewrites them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t cpp < <(git ls-files '*.cpp' '*.hpp')
mapfile -t js < <(git ls-files '*.js' '*.mjs')

if [ "${1:-}" = --fix ]; then
  clang-format -i "${cpp[@]}"
  npx --no-install prettier --write --log-level warn "${js[@]}"
  exit 0
fi
status=0
clang-format --dry-run --Werror "${cpp[@]}" || status=1
npx --no-install prettier --check --log-level warn "${js[@]}" || status=1
[ $status -eq 0 ] || echo "Unformatted files above: bash scripts/check-format.sh --fix" >&2
exit $status

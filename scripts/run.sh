#!/usr/bin/env bash
# Installs what running needs, builds the desktop program (build/app) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
bash scripts/build.sh app
exec build/app/host/achquorvelle

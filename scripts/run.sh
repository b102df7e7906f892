#!/usr/bin/env bash
# Installs what is missing for the program alone, builds it (no tests, no benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh program
cmake --preset program >/dev/null
cmake --build --preset program --target oscilloscope
exec ./build/program/src/app/oscilloscope "$@"

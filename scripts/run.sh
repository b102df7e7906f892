#!/usr/bin/env bash
# Installs what is missing, builds the release kind and starts the oscilloscope.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target oscilloscope
exec ./build/release/src/app/oscilloscope "$@"

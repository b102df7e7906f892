#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite in the release and
# asan kinds, and the capture tests in the tsan kind. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
status=0
for kind in release asan; do
  echo "=== $kind ==="
  cmake --preset "$kind" >/dev/null
  cmake --build --preset "$kind" -j "$jobs"
  ctest --preset "$kind" || status=1
done

# The Debian package of the release build: its contents, the installed program, its menu entry.
echo "=== package ==="
bash scripts/check-package.sh build/release || status=1

echo "=== tsan (capture) ==="
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target capture_tests capture_sound_tests
ctest --preset tsan -L capture || status=1

exit $status

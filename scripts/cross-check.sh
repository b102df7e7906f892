#!/usr/bin/env bash
# Builds the modules that need no Qt (core, engine) and their tests for 64-bit ARM Linux and for
# 64-bit Windows, runs the tests under qemu-user and under Wine, and prints each target's
# GoogleTest summaries and its build and test times. Exits non-zero when a build or a test fails.
#   scripts/cross-check.sh [build-root]     build trees under build-root (default: build/cross)
# The builds use ccache where the machine has it; under scripts/test.sh's CCACHE_BASEDIR (the
# checkout) the default build root, inside the checkout, reuses what an earlier clone compiled.
# The compilers, qemu-user and Wine come from scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source_root=$PWD
build_root=${1:-$source_root/build/cross}
jobs=${CROSS_JOBS:-$(nproc)}
mkdir -p "$build_root"
build_root=$(cd "$build_root" && pwd)

# target name, toolchain file, the tools it needs
targets=(
  "arm64 aarch64-linux-gnu aarch64-linux-gnu-g++ qemu-aarch64"
  "windows mingw-w64-x86_64 x86_64-w64-mingw32-g++-posix /usr/lib/wine/wine64"
)

status=0
summary=()
for entry in "${targets[@]}"; do
  read -r name toolchain compiler runner <<<"$entry"
  for tool in "$compiler" "$runner"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAILED: $name needs $tool (scripts/install-deps.sh installs it)"
      status=1
      continue 2
    fi
  done
  build=$build_root/$name
  log=$build_root/$name.log
  echo "=== $name: build ==="
  start=$SECONDS
  if ! { cmake -S cross -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    --toolchain "$source_root/cmake/toolchains/$toolchain.cmake" &&
    cmake --build "$build" -j "$jobs"; } >"$log" 2>&1; then
    cat "$log"
    echo "FAILED: $name build"
    status=1
    summary+=("$(printf '%-8s build failed after %d s' "$name" $((SECONDS - start)))")
    continue
  fi
  built=$((SECONDS - start))

  echo "=== $name: tests ==="
  start=$SECONDS
  result=passed
  if ! ctest --test-dir "$build" -V --timeout 600 >"$log" 2>&1; then
    cat "$log"
    echo "FAILED: $name tests"
    status=1
    result=failed
  fi
  tested=$((SECONDS - start))
  # Each program's GoogleTest summary under its name, and the ctest verdict.
  awk '$1 == "Start" && $2 ~ /^[0-9]+:$/ { name[$2] = $3 }
       $1 ~ /^[0-9]+:$/ && /\[ +(PASSED|FAILED|SKIPPED) +\] [0-9]+ tests?/ {
         line = $0; sub(/^[0-9]+: /, "", line); printf "  %-14s %s\n", name[$1], line }
       /tests passed/ { print "  " $0 }' "$log"
  summary+=("$(printf '%-8s %s, build %d s, tests %d s' "$name" "$result" "$built" "$tested")")
  if [ "$name" = windows ]; then
    # The Wine server of this build's prefix goes with the run instead of idling on.
    WINEPREFIX=$build/wine /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  fi
done

echo "=== cross-built runs ==="
printf '%s\n' "${summary[@]}"
exit $status

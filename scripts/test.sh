#!/usr/bin/env bash
# Installs what is missing, checks the format, then builds and runs every test: the whole suite in
# the release and asan kinds (the throughput tests, label perf, apart), the long checks (labels
# sound-long and window-manager-long) once in release, clang-tidy and a smoke run of each benchmark on the
# release build, the capture tests in the tsan kind, and the Qt-free core and engine cross-built
# for arm64 and Windows (scripts/cross-check.sh). Exits non-zero
# on any failure; a failed throughput test is reported loudly but does not fail the run, since a
# shared machine can be too busy to keep up for reasons that are not the program's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
# ccache (when the build finds it) takes paths relative to the checkout, so a fresh clone reuses
# what an earlier clone compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
status=0

# Each step's time, printed at the end: the run must stay well within CI's limit.
step_names=()
step_seconds=()
step_name=""
step_start=$SECONDS
step() {
  if [ -n "$step_name" ]; then
    step_names+=("$step_name")
    step_seconds+=($((SECONDS - step_start)))
  fi
  step_name="$1"
  step_start=$SECONDS
  [ -n "$1" ] && echo "=== $1 ==="
  return 0
}
print_step_times() {
  step ""
  echo "=== step times ==="
  for i in "${!step_names[@]}"; do
    printf '%6d s  %s\n' "${step_seconds[$i]}" "${step_names[$i]}"
  done
  printf '%6d s  in all\n' "$SECONDS"
}

# --- format check ---------------------------------------------------------------------------
step "format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.h' '*.cpp')
else
  mapfile -t sources < <(find src tests bench -name '*.h' -o -name '*.cpp')
fi
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "FAILED: the files above differ from .clang-format; run clang-format -i on them"
  status=1
fi
# --- end format check -----------------------------------------------------------------------

perf_status=0
for kind in release asan; do
  step "$kind: build"
  cmake --preset "$kind" >/dev/null
  cmake --build --preset "$kind" -j "$jobs"
  step "$kind: tests without sound"
  # Everything but the sound tests side by side; then the sound tests one at a time, as they
  # drive real servers and check timing, each run alone on the machine.
  ctest --preset "$kind" -LE "perf|long|sound" -j "$jobs" || status=1
  step "$kind: sound tests"
  if [ "$kind" = release ]; then
    ctest --preset "$kind" -L sound -LE "perf|long" || status=1
  else
    # Under the sanitizers the sound tests of the capture layer, where the audio thread meets
    # the program; the whole window against a real server runs in release above, and the window
    # itself under the sanitizers in the suite without sound.
    ctest --preset "$kind" -L sound -L capture -LE "perf|long" || status=1
  fi

  if [ "$kind" = release ]; then
    # --- the long checks: the statistical sound checks against both servers, and the program --
    # --- started many times under a real window manager ---------------------------------------
    step "long checks, short form (sound-long, window-manager-long; scripts/soak.sh runs the sound ones at full size)"
    ctest --preset release -L long || status=1
    # --- end long checks ----------------------------------------------------------------------

    # --- clang-tidy over src/, with the release build's compile_commands.json ----------------
    step "clang-tidy"
    if ! run-clang-tidy -p build/release -j "$jobs" -quiet "$PWD/src/.*\.cpp$" >build/release/clang-tidy.log 2>&1; then
      grep -E 'warning:|error:' build/release/clang-tidy.log | sort -u || cat build/release/clang-tidy.log
      echo "FAILED: clang-tidy found the problems above"
      status=1
    fi
    # --- end clang-tidy -----------------------------------------------------------------------

    # --- benchmark smoke run: every benchmark once, briefly; the figures are only printed ----
    # The benchmarks that capture real sound get a private PulseAudio daemon of their own. A
    # benchmark that reports an error fails the run as a crash does.
    step "benchmarks (smoke)"
    bench_pulse="$PWD/build/release/bench-pulse"
    sh tests/capture/sound_server_start.sh pulseaudio "$bench_pulse" >/dev/null
    for bench in build/release/bench/*/bench_*; do
      [ -f "$bench" ] && [ -x "$bench" ] || continue
      echo "--- $bench"
      if ! QT_QPA_PLATFORM=offscreen PULSE_SERVER="unix:$bench_pulse/native" \
          "$bench" --benchmark_min_time=0.01 2>&1 | tee build/release/bench-smoke.log \
          || grep -q 'ERROR OCCURRED' build/release/bench-smoke.log; then
        echo "FAILED: $bench"
        status=1
      fi
    done
    sh tests/capture/sound_server_stop.sh "$bench_pulse" >/dev/null
    # --- end benchmark smoke run --------------------------------------------------------------

    # --- throughput tests (label perf), reported apart ----------------------------------------
    step "throughput (perf)"
    if ! ctest --preset release -L perf --no-tests=ignore; then
      perf_status=1
    fi
    # --- end throughput tests -----------------------------------------------------------------
  fi
done

# The Debian package, built as a user builds it, without the tests: its contents, the installed
# program, its menu entry.
step "package"
bash scripts/check-package.sh || status=1

step "tsan (capture)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target capture_tests capture_sound_tests
ctest --preset tsan -L capture -LE "perf|long" || status=1

# The Qt-free modules and their tests cross-built for 64-bit ARM Linux (run under qemu-user) and
# for Windows (run under Wine): the same results on other processors and systems.
step "cross-built core and engine (arm64, windows)"
bash scripts/cross-check.sh || status=1
print_step_times

if [ $perf_status -ne 0 ]; then
  echo "!!! THROUGHPUT CHECK FAILED (label perf): the program did not keep up on this machine."
  echo "!!! It does not fail the run by itself; rerun 'ctest --preset release -L perf' on an idle machine."
fi
exit $status

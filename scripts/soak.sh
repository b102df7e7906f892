#!/usr/bin/env bash
# The statistical sound checks at full size, against a private PulseAudio and a private PipeWire
# server: 50 starts with the recording switch on at 48000 and at 192000 Hz on a plain sink and on
# one with rewinds, 40 recordings of 15 s at 48000 and at 192000 Hz each checked pair by pair, 20
# readings of the rate label at three rates. Prints the figures of
# each; exits non-zero on any failure. The test command runs a short form of the same checks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target app_soak_tests
SCOPE_SOAK=full ctest --preset release -L long -V 2>&1 | tee build/release/soak.log |
  grep -E 'Hz|Test +#|tests passed|FAILED|Failure' || true
! grep -q -E '\*\*\*Failed|tests failed' build/release/soak.log

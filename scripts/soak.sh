#!/usr/bin/env bash
# The long soak: the play-through bot through every level several times, each run with its own
# seed, in the AddressSanitizer + UndefinedBehaviorSanitizer build. Any sanitizer report or a
# failed run fails the script. Not part of CI (CI runs the sanitizer suite and short fuzzing).
#   scripts/soak.sh [RUNS] [FIRST_SEED]     (default 6 runs of levels 1-15, seeds 1..6)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-6}
first=${2:-1}
jobs=${JOBS:-$(nproc)}

cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs" --target hushhouse

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/soak
failed=0
for ((i = 0; i < runs; ++i)); do
  seed=$((first + i))
  data=$(mktemp -d)
  log=build/soak/seed-$seed.log
  echo "soak: levels 1-15, seed $seed"
  if ! build/asan/hushhouse --headless --autoplay 1-15 --seed "$seed" --data-dir "$data" >"$log" 2>&1; then
    echo "soak: seed $seed FAILED (log $log)" >&2
    tail -20 "$log" >&2
    failed=1
  elif grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
    echo "soak: seed $seed: sanitizer report (log $log)" >&2
    failed=1
  else
    tail -18 "$log"
  fi
  rm -rf "$data"
done
exit $failed

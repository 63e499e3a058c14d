#!/usr/bin/env bash
# The long soak: the play-through bot through every day several times, each run with its own
# seed, in the AddressSanitizer + UndefinedBehaviorSanitizer build, from a store with every day
# open so that a lost day does not end the run. A day lost is no fault here; a crash, a hang past
# the limit, or any sanitizer report is. Prints the game time played, which should pass 30 minutes.
# CI runs the shorter form: the sanitizer suite, whose fresh-install case plays all fifteen days.
#   scripts/soak.sh [RUNS] [FIRST_SEED]     (default 3 runs of days 1-15, seeds 1..3: over 30 minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-3}
first=${2:-1}
jobs=${JOBS:-$(nproc)}

cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs" --target hushhouse

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/soak
failed=0
total=0
for ((i = 0; i < runs; ++i)); do
  seed=$((first + i))
  data=$(mktemp -d)
  log=build/soak/seed-$seed.log
  printf 'scene MainMenu\nset CompletedLevels int 15\nframes 2\n' >"$data/open.hhs"
  build/asan/hushhouse --headless --script "$data/open.hhs" --data-dir "$data" >/dev/null 2>&1
  echo "soak: days 1-15, seed $seed"
  status=0
  timeout 3600 build/asan/hushhouse --headless --autoplay 1-15 --seed "$seed" --data-dir "$data" >"$log" 2>&1 || status=$?
  # 0: every day won; 1: some day lost. Anything else is a crash, an abort or the time limit.
  if ((status > 1)); then
    echo "soak: seed $seed FAILED with status $status (log $log)" >&2
    tail -20 "$log" >&2
    failed=1
  elif grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
    echo "soak: seed $seed: sanitizer report (log $log)" >&2
    failed=1
  else
    grep -E '^ *(level|[0-9]+) ' "$log" || true
  fi
  seconds=$(awk '/^ *[0-9]+ +(won|caught|timed out|not played) /{ for (i = 2; i <= NF; ++i) if ($i ~ /^[0-9]+\.[0-9]+$/) { s += $i; break } } END { printf "%d", s }' "$log")
  total=$((total + seconds))
  rm -rf "$data"
done
echo "soak: $runs runs, $((total / 60)) min of game time played"

# Memory over a long run: the bot restarting one day again and again, its peak at the start (one
# game minute) and at the end (an hour). The end should stay within a few megabytes of the start.
cmake --preset release >/dev/null
cmake --build build/release -j "$jobs" --target hushhouse
peak() { build/release/hushhouse --bench --headless --level 1 --frames "$1" 2>/dev/null | sed -n 's/^peak_memory_mb=//p'; }
start=$(peak 3600)
end=$(peak 216000)
echo "soak: peak memory of the bot's bench: ${start} MB after a game minute, ${end} MB after a game hour"
exit $failed

#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 30) from its seed corpus in fuzz/corpus/<target>/.
# New inputs go to build/fuzz/corpus/<target>/, so the seeds in the repository stay as they are;
# a crash, leak or hang leaves its input in build/fuzz/findings/ and makes the script fail.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# FUZZ_SEED (default 1) fixes the search so that CI runs are repeatable; 0 picks a new one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(level_file_fuzz localisation_fuzz settings_store_fuzz remote_page_fuzz)
jobs=${JOBS:-$(nproc)}

build=build/fuzz
if [[ ! -f $build/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/findings"
failed=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  log="$build/$t.log"
  echo "fuzz: $t for ${seconds}s"
  # -timeout: an input that takes over 5 s is a hang; -rss_limit_mb bounds memory.
  if "$build/$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -seed="${FUZZ_SEED:-1}" -timeout=5 -rss_limit_mb=2048 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" >"$log" 2>&1; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    rate=$(grep -o 'exec/s: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo '?')
    cov=$(grep -o 'cov: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo '?')
    echo "fuzz: $t ok: $execs runs, $rate exec/s, coverage $cov, corpus $(ls "$work" | wc -l) new inputs"
  else
    echo "fuzz: $t FAILED (log $log, input in $build/findings/):" >&2
    grep -E 'ERROR|broken promise|SUMMARY' "$log" | head -5 >&2 || tail -20 "$log" >&2
    failed+=("$t")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi

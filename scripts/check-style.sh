#!/usr/bin/env bash
# The format and tidy checks of CI. Format: every C++ file of the tree as .clang-format has it.
# Tidy: the checks of .clang-tidy over src/, from the release build's compile commands.
#   scripts/check-style.sh [format|tidy]...   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

checks=("$@")
[[ ${#checks[@]} -gt 0 ]] || checks=(format tidy)
jobs=${JOBS:-$(nproc)}

for check in "${checks[@]}"; do
  case $check in
    format)
      git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$jobs" -n 20 clang-format --dry-run --Werror
      echo "style: format clean"
      ;;
    tidy)
      [[ -f build/release/compile_commands.json ]] || { echo "style: build the release preset first" >&2; exit 2; }
      # Only the game's own sources; headers of src/ are checked through them.
      run-clang-tidy -p build/release -j "$jobs" -quiet "$PWD/src/" > build/release/tidy.log 2>&1 || {
        grep -E "(warning|error):" build/release/tidy.log | sort -u >&2
        echo "style: clang-tidy found the faults above (full log: build/release/tidy.log)" >&2
        exit 1
      }
      echo "style: tidy clean"
      ;;
    *) echo "style: unknown check $check" >&2; exit 2 ;;
  esac
done

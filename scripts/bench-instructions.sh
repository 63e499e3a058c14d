#!/usr/bin/env bash
# Instructions a frame of a bench house, counted by callgrind: the same scene is run for two
# numbers of frames and the difference of the two totals over the difference of the frames is
# the cost of one frame, the file's reading, the build and the navigation bake left out.
# Counts do not move with the machine's load, so they compare runs made at different times.
#   scripts/bench-instructions.sh [HOUSE.json] [EXE]
#   (default ../shared/bench/bench-house.json and build/release/hushhouse; FRAMES=1000 to change
#   how many frames the longer run has beyond the shorter one's 200)
set -euo pipefail
cd "$(dirname "$0")/.."

# The shared house sits beside the repository (or beside the worktrees' folder).
house=${1:-}
if [ -z "$house" ]; then
    for candidate in ../shared/bench/bench-house.json ../../shared/bench/bench-house.json; do
        [ -r "$candidate" ] && house=$candidate && break
    done
fi
exe=${2:-build/release/hushhouse}
short=200
long=$((short + ${FRAMES:-1000}))

command -v valgrind >/dev/null || { echo "bench-instructions: valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
[ -n "$house" ] && [ -r "$house" ] || { echo "bench-instructions: cannot read $house" >&2; exit 1; }
[ -x "$exe" ] || { echo "bench-instructions: no executable $exe (build the release preset first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Total instructions of one run of `frames` frames.
count() {
    local frames=$1 out="$work/callgrind.$1"
    valgrind --tool=callgrind --callgrind-out-file="$out" "$exe" --bench-scene "$house" --frames "$frames" \
        >"$work/report.$frames" 2>"$work/valgrind.$frames" ||
        { cat "$work/valgrind.$frames" >&2; exit 1; }
    sed -n 's/^summary: *//p' "$out"
}

a=$(count "$short")
b=$(count "$long")
per_frame=$(( (b - a) / (long - short) ))
echo "instructions_per_frame=$per_frame frames=$short..$long house=$house"

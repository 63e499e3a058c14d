#!/bin/bash
# The README's before-and-after pictures, taken by the game itself under Xvfb at 1280x720 and
# halved: each view at low (the look from before the picture qualities) and at high.
#   docs/screenshots/take.sh [BUILD_DIR]     (build/release by default; run from the checkout)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(cd "${1:-build/release}" && pwd)/hushhouse
data=$(mktemp -d)
raw=$(mktemp -d)
trap 'rm -rf "$data" "$raw"' EXIT
shoot() {  # NAME ARGS...: one picture at the stored quality
  local name=$1
  shift
  xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --data-dir "$data" --fixed-frames --screenshot "$raw/$name.png" "$@" \
    >/dev/null 2>&1
  node "$here/shrink.mjs" "$raw/$name.png" "$here/$name.png" 5
}
xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --data-dir "$data" --scene MainMenu --frames 2 >/dev/null 2>&1
for quality in low high; do
  sqlite3 "$data/settings.db" "insert or replace into settings values('Quality',0,$([ $quality = low ] && echo 0 || echo 2))"
  shoot "menu_$quality" --scene MainMenu --frames 8
  shoot "day1_$quality" --scene 1 --frames 8
  shoot "dark_hall_$quality" --scene 3 --frames 8
  shoot "day15_$quality" --scene 15 --frames 8
  for pose in door hiding enemy_close catch_0_2 catch_1_5 day10_window outside_wall; do
    shoot "${pose}_$quality" --screenshot-script "$here/poses/$pose.hhs"
  done
  shoot "win_$quality" --screenshot-script "$here/../../tests/scenarios/win_level_01.hhs"
done

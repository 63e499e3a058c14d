#!/usr/bin/env bash
# Installs every Debian 12 package that building, playing and testing Hush House needs.
# Idempotent: when everything is present it prints nothing and touches nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libbullet-dev librecast-dev libopenal-dev libsdl2-dev libepoxy-dev libglm-dev
  libsqlite3-dev libcurl4-openssl-dev libfreetype-dev libstb-dev
  libtomlplusplus-dev libcli11-dev libspdlog-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  ccache clang-format clang-tidy
  fonts-dejavu-core xvfb xauth libgl1-mesa-dri mesa-utils
  emscripten chromium dpkg-dev tcl python3-numpy
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Another install (an engineer's, or the system's own updates) may hold the package lock: wait
# for it a while, then say who holds it rather than fail at once with apt's own message.
lock_wait=${HH_SETUP_LOCK_WAIT:-300}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
apt_get() {
  local status deadline=$((SECONDS + lock_wait))
  while :; do
    status=0
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=$((deadline - SECONDS)) "$@" >"$log" 2>&1 || status=$?
    [[ $status -eq 0 ]] && return 0
    # apt waits on the dpkg lock by itself; the lists lock of an update is tried again here.
    grep -q 'Could not get lock' "$log" && ((SECONDS < deadline)) || break
    sleep 2
  done
  if grep -q 'Could not get lock' "$log"; then
    holder=$(grep -o 'held by process [0-9]* ([^)]*)' "$log" | head -n 1 || true)
    echo "setup: the package lock is still taken after ${lock_wait} s${holder:+: it is $holder}." >&2
    echo "setup: another package install is running; let it finish (or stop it), then run scripts/setup.sh again." >&2
  else
    cat "$log" >&2
    echo "setup: apt-get $1 failed (exit status $status)" >&2
  fi
  exit 1
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"

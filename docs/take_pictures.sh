#!/usr/bin/env bash
# Takes the pictures in this folder: each scene server runs under an Xvfb of its own in a
# network namespace of its own, a client drops boxes or starts the rotation, and the window
# is saved as PROGRAM.png. ./docs/take_pictures.sh [PROGRAM...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/prepare.sh

box_pause=0.4   # seconds between two dropped boxes, so that they pile up
settle=0.6      # seconds from the last command to the picture; resting boxes go to sleep
connect_tries=100
server_pid=     # the scene server that take_picture started

# The bytes that each program's client sends, one chunk per word.
declare -A commands=(
  [tessaly2]="E E E E E E E E E E E E"
  [morvane]="r"
  [tessaly1]="E E E E f"
  [tessaly]="E E E"
)

# send_commands WORDS...: the first client in, a chunk per word, the connection kept on fd 3.
send_commands() {
  for _ in $(seq $connect_tries); do
    { exec 3<>/dev/tcp/127.0.0.1/8000; } 2>/dev/null && break
    sleep 0.1
  done
  [ -e /dev/fd/3 ] || { echo "no server on port 8000" >&2; return 1; }
  for word in "$@"; do
    printf '%s' "$word" >&3
    sleep $box_pause
  done
}

# Ends the server and its X server, whether the picture was taken or a step failed.
stop_servers() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  stop_x_server
}

# In the namespace: the server, its client and the picture.
take_picture() {
  local program=$1
  # Loopback is set up only in the network namespace made for this picture (below).
  if [ "${OWN_NETWORK_NAMESPACE:-}" != "$(readlink /proc/self/ns/net)" ]; then
    echo "--inside runs only in the network namespace that this script made for it" >&2
    return 1
  fi
  trap stop_servers EXIT
  ip link set lo up
  start_x_server
  "build/bin/$program" >/dev/null &
  server_pid=$!
  # shellcheck disable=SC2086  # one chunk per word
  send_commands ${commands[$program]}
  sleep $settle
  import -window root -crop 640x480+0+0 "docs/$program.png"
}

if [ "${1:-}" = --inside ]; then
  take_picture "$2"
  exit
fi

packages+=(imagemagick)
install_missing_packages
programs=("${@:-${!commands[@]}}")
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target "${programs[@]}" >/dev/null
for program in "${programs[@]}"; do
  # The new namespace is named as /proc/self/ns/net reads in it.
  # shellcheck disable=SC2016 # $0 and $1 are the inner shell's: this script and the program
  unshare --net --map-root-user sh -c 'OWN_NETWORK_NAMESPACE=$(readlink /proc/self/ns/net) &&
    export OWN_NETWORK_NAMESPACE && exec "$0" --inside "$1"' "$0" "$program"
  echo "docs/$program.png"
done

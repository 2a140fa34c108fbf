#!/usr/bin/env bash
# Installs what is missing, builds, and runs one program in the foreground: ./run.sh NAME
set -euo pipefail
cd "$(dirname "$0")"
. scripts/prepare.sh

programs="pendrith vintock quirrel skarrow tessaly2 morvane tessaly1 tessaly"
is_program() {
  local program
  for program in $programs; do
    [ "$program" = "$1" ] && return
  done
  return 1
}

if [ $# -ne 1 ] || ! is_program "$1"; then
  echo "usage: ./run.sh NAME    (NAME: ${programs// /, })" >&2
  exit 2
fi

install_missing_packages
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target "$1" >/dev/null
case $1 in
  tessaly*|morvane)
    if [ -z "${DISPLAY:-}" ]; then
      start_x_server
      trap stop_x_server EXIT
      echo "No DISPLAY: the window opens on a virtual X server ($DISPLAY)." >&2
    fi
    ;;
esac
./build/bin/"$1"

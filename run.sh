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

# end_program STATUS: ends the program that runs beside the script, waits for it and
# leaves with STATUS (the X server's trap then ends the X server).
end_program() {
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  exit "$1"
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
      # The program runs beside the script, which ends it on a signal and then the X
      # server. A background program ignores INT, so TERM ends it whatever came.
      ./build/bin/"$1" <&0 &
      program_pid=$!
      trap 'end_program 129' HUP
      trap 'end_program 130' INT
      trap 'end_program 143' TERM
      status=0
      wait "$program_pid" || status=$?
      exit "$status"
    fi
    ;;
esac
# Nothing else started: the program takes the script's place, and its signals.
exec ./build/bin/"$1"

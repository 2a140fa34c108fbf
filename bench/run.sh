#!/usr/bin/env bash
# Builds the servers and the load client, measures every echo server side by side with two
# reference echo servers (socat, and xinetd's built-in echo for TCP or udp_echo_floor for
# UDP) and prints a table for each transport, then times the physics scene servers' frames
# against their tick. Each measurement runs in a network namespace of its own and touches
# nothing but its loopback. Takes about three minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/prepare.sh
packages+=(xinetd)

build_dir=build-bench
seconds_per_server=0.8  # measured time of each server for each message size
echo_budget=150         # seconds; cases that would start later are skipped
case_timeout=20         # seconds; a case that hangs is cut off
frame_timeout=60        # seconds for each physics scene server's frame budget
frame_programs=(tessaly2 tessaly1)
# tessaly1 swaps a whole frame for each awake box: 100 boxes already take several ticks,
# and 1,000 would take most of a second a frame, so it is measured up to 100.
declare -A frame_options=([tessaly1]="--benchmark_filter=/(1|100)/")

echo_cases=(
  "quirrel tcp 1"
  "quirrel tcp 8"
  "quirrel tcp 64"
  "quirrel tcp 256"
  "quirrel tcp 512"
  "pendrith tcp 1"
  "vintock udp 1"
  "vintock udp 8"
  "skarrow udp 1"
  "skarrow udp 8"
)

print_machine() {
  local cpu
  cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
  echo "Machine: $(nproc) cores, $cpu; load average $(cut -d' ' -f1 /proc/loadavg) at the start"
}

print_echo_intro() {
  cat <<'INTRO'

Echo round trips over loopback, closed loop: each client sends a message, waits for its
echo and sends the next. "ours" is the program on port 8000, with its standard output sent
to /dev/null or to a file. Two reference echo servers are measured in turns with ours in
the same namespace: socat with PIPE (a process for each TCP client or UDP sender, and a
pipe to it), and the stronger one that the ratio holds ours against: for TCP, xinetd's
built-in echo (a process for each client, no pipe); for UDP, udp_echo_floor (one thread
that answers, then prints the datagram with one write, its output sent where ours goes).
ratio = ours / reference: below 1 is better for round trips, above 1 for messages per second.
INTRO
}

# print_echo_header REFERENCE_NAME
print_echo_header() {
  echo
  # One more for the two bytes of µ.
  printf '%-9s %-11s %5s %-9s | %-30s | %-30s | %s\n' program clients bytes stdout \
    'round trip p50 (µs)' 'round trip p99 (µs)' 'messages per second'
  printf '%-9s %-11s %5s %-9s | %7s %7s %7s %6s | %7s %7s %7s %6s | %9s %9s %9s %6s\n' \
    '' '' '' '' ours socat "$1" ratio ours socat "$1" ratio ours socat "$1" ratio
}

# print_echo_row PROGRAM CLIENTS SINK BYTES, then p50 p99 rate of ours, socat and the reference
print_echo_row() {
  awk -v program="$1" -v clients="$2" -v sink="$3" 'function times(a, b, c) {
      return sprintf("%7.1f %7.1f %7.1f %6.2f", a, b, c, a / c) }
    { printf "%-9s %-11s %5d %-9s | %s | %s | %9d %9d %9d %6.2f\n", program, clients, $1,
        sink, times($2, $5, $8), times($3, $6, $9), $4, $7, $10, $4 / $10 }' <<<"${*:4}"
}

# A row without figures, in run_echo_case.
print_echo_note() {
  printf '%-9s %-11s %5s %-9s | %s\n' "$program" "$label" '' "$sink_name" "$1"
}

print_frame_header() {
  cat <<'HEADER'

Frame budget: the time of one world step and of one displayScene (rasterised, glFinish) in
a 640 x 480 window on Mesa, with the boxes standing in columns, landed and kept awake. The
poses that the first frames print go to /dev/null. A tick is 17 ms; a count fits when its
step and frame together take no longer.

HEADER
}

run_frame_budget() {
  local program=$1 options=()
  [ -n "${frame_options[$program]:-}" ] && options=("${frame_options[$program]}")
  if ! timeout --kill-after=2 $frame_timeout \
      unshare --net --pid --fork --kill-child --map-root-user \
      "$build_dir/bin/frame_budget_$program" "${options[@]}"; then
    echo "$program: failed"
  fi
  echo
}

# run_echo_case PROGRAM TRANSPORT CLIENTS SINK_NAME: both message sizes, in a fresh namespace.
run_echo_case() {
  local program=$1 transport=$2 clients=$3 sink_name=$4
  local label="$clients client"
  [ "$transport" = udp ] && label="$clients sender"
  [ "$clients" -gt 1 ] && label+=s
  local sink=/dev/null
  [ "$sink_name" = file ] && sink="$output_dir/$program.out"
  if [ ! -x "$build_dir/bin/$program" ]; then
    print_echo_note "not built yet"
    return
  fi
  if [ $((SECONDS - echo_start)) -ge $echo_budget ]; then
    print_echo_note "skipped: out of time"
    return
  fi
  local results
  if ! results=$(timeout --kill-after=2 $case_timeout \
      unshare --net --pid --fork --kill-child --map-root-user \
      bench/echo_case.sh "$build_dir/bin" "$program" "$transport" "$clients" "$sink" \
      $seconds_per_server); then
    print_echo_note "failed"
    return
  fi
  rm -f "$output_dir/$program".out*
  local figures
  while read -r -a figures; do
    print_echo_row "$program" "$label" "$sink_name" "${figures[@]}"
  done <<<"$results"
}

if ! unshare --net --pid --fork --map-root-user true 2>/dev/null; then
  echo "bench/run.sh needs user, network and PID namespaces (unshare --map-root-user)" >&2
  exit 1
fi
install_missing_packages
build_into "$build_dir" -DBUILD_TESTING=OFF -DSANITIZE_ADDRESS=OFF -DSANITIZE_THREAD=OFF \
  >/dev/null
output_dir=$(mktemp -d)
trap 'rm -rf "$output_dir"; stop_x_server' EXIT

print_machine
print_echo_intro
echo_start=$SECONDS
header_of=
for echo_case in "${echo_cases[@]}"; do
  read -r program transport clients <<<"$echo_case"
  if [ "$transport" != "$header_of" ]; then
    print_echo_header "$([ "$transport" = tcp ] && echo xinetd || echo floor)"
    header_of=$transport
  fi
  for sink_name in /dev/null file; do
    run_echo_case "$program" "$transport" "$clients" "$sink_name"
  done
done

print_frame_header
[ -n "${DISPLAY:-}" ] || start_x_server
for program in "${frame_programs[@]}"; do
  run_frame_budget "$program"
done

#!/usr/bin/env bash
# Builds the servers and the load client, measures every echo server side by side with two
# reference echo servers (socat, and xinetd's built-in echo for TCP or udp_echo_floor for
# UDP) and prints a table for each transport, then the rate at which threads can write one
# shared file, then searches for the most boxes whose ticks fit the physics scene servers'
# tick. Each echo case and frame budget runs in namespaces of its own and touches nothing
# but its loopback, the write probe only a file in a folder of the run's own; each has a
# limit of its own (below).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/prepare.sh
packages+=(xinetd)

build_dir=build-bench
seconds_per_server=1  # measured time of each server for each message size, in 5 rounds
# A case opens every client of its three servers one after the other, and socat (and for
# TCP xinetd) forks for each: its limit grows with the clients.
case_base_limit=30     # seconds; a case that hangs is cut off after this
clients_per_second=2   # and a second more for every 2 clients, as a busy machine forks slowly
write_threads=(1 64)   # the file write probe's thread counts
write_seconds=1        # measured time of each count
frame_seconds=60       # a frame budget starts no new box count after this
frame_timeout=100      # and is cut off after this
frame_programs=(tessaly2 tessaly1)
# The frame budget tries 1 box, then counts in these steps until two in a row do not fit:
# tessaly1 swaps a whole frame for each awake box, so a few boxes fill its tick.
declare -A frame_steps=([tessaly2]=100 [tessaly1]=1)
failed_rows=0  # the run exits non-zero when a row fails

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
echo and sends the next; each message carries its client's id and sequence number, and an
echo that is not exactly that message (over UDP, its first 64 bytes) fails the case. Our
TCP servers take at most 32 bytes a receive, so 200 bytes come back in pieces. "ours" is
the program on port 8000, with its standard output sent to /dev/null or to a file. Two
reference echo servers are measured in turns with ours in the same namespace: socat with
PIPE (a process for each TCP client or UDP sender, and a pipe to it), and the stronger one
that the ratio holds ours against: for TCP, xinetd's built-in echo (a process for each
client, no pipe); for UDP, udp_echo_floor (one thread that answers, then prints the
datagram with one write, its output sent where ours goes). Each figure is the median over
5 rounds, each round a slice of every server in turn, with every client running before a
slice's clock starts. ratio = ours / reference in the same round, its median and its
least-greatest over the rounds: below 1 is better for round trips, above 1 for messages
per second. A slice with a client that came after its start, or with no round trip, is run
again: "slices run again" counts those over the row's three servers.
INTRO
}

# print_echo_header REFERENCE_NAME
print_echo_header() {
  echo
  # One more for the two bytes of µ.
  printf '%-9s %-11s %5s %-9s | %-39s | %-39s | %-45s | %s\n' program clients bytes stdout \
    'round trip p50 (µs)' 'round trip p99 (µs)' 'messages per second' 'slices'
  printf '%-9s %-11s %5s %-9s | %7s %7s %7s %5s %-9s | %7s %7s %7s %5s %-9s | %9s %9s %9s %5s %-9s | %s\n' \
    '' '' '' '' ours socat "$1" ratio range ours socat "$1" ratio range \
    ours socat "$1" ratio range 'run again'
}

# print_echo_row PROGRAM CLIENTS SINK BYTES, then for ours, socat and the reference: p50,
# p99 and rate, each followed by its ratio, least and greatest, then the slices run again
# (as echo_load prints them).
print_echo_row() {
  awk -v program="$1" -v clients="$2" -v sink="$3" '
    # Two decimals below 10, fewer above, so that a ratio keeps to its column.
    function short(x) { return sprintf(x < 10 ? "%.2f" : x < 100 ? "%.1f" : "%.0f", x) }
    function ratio(r, least, greatest) {
      return sprintf("%5s %-9s", short(r), short(least) "-" short(greatest)) }
    function times(ours, socat, reference, r, least, greatest) {
      return sprintf("%7.1f %7.1f %7.1f %s", ours, socat, reference, ratio(r, least, greatest)) }
    { printf "%-9s %-11s %5d %-9s | %s | %s | %9d %9d %9d %s | %d\n", program, clients, $1, sink,
        times($2, $15, $28, $3, $4, $5), times($6, $19, $32, $7, $8, $9),
        $10, $23, $36, ratio($11, $12, $13), $14 + $27 + $40 }' <<<"${*:4}"
}

# A row without figures, in run_echo_case.
print_echo_note() {
  printf '%-9s %-11s %5s %-9s | %s\n' "$program" "$label" '' "$sink_name" "$1"
}

# fail_row MESSAGE: prints why a row has no figures and has the run exit non-zero.
fail_row() {
  echo "$1"
  failed_rows=$((failed_rows + 1))
}

print_write_probe() {
  cat <<'INTRO'

File writes: threads write lines of 33 bytes, one write each, to one file opened once, as a
TCP server's client threads share its standard output; the thread counts take turns in 5
rounds, every thread running before a slice's clock starts.

threads | writes per second: median  least-greatest | slices run again
INTRO
  local file=$output_dir/writes
  if ! timeout --kill-after=2 30 "$build_dir/bin/file_write_rate" "$file" $write_seconds \
      "${write_threads[@]}" >"$file.rates" 2>"$output_dir/errors"; then
    fail_row "file_write_rate failed: $(tail -n1 "$output_dir/errors")"
    return
  fi
  awk '{ printf "%7d | %9d %9d-%-9d | %d\n", $1, $2, $3, $4, $5 }' "$file.rates"
  rm -f "$file" "$file.rates"
}

print_frame_header() {
  cat <<'HEADER'

Frame budget: ticks as a physics scene server spends them, one world step and one
displayScene (rasterised, glFinish) in a 640 x 480 window on Mesa, with the boxes standing
in columns, landed and kept awake, and more boxes until two counts in a row do not fit.
Each count is timed in stretches of 60 ticks, until most of its 5 stretches fit the 17 ms
tick or most do not; it fits when the medians over its stretches of the median tick and
of the 95th percentile tick take no longer. The poses that the first frames print go to
/dev/null.

HEADER
}

run_frame_budget() {
  local program=$1
  if ! timeout --kill-after=2 $frame_timeout \
      unshare --net --pid --fork --kill-child --map-root-user \
      "$build_dir/bin/frame_budget_$program" "${frame_steps[$program]}" $frame_seconds; then
    fail_row "$program: failed or cut off after $frame_timeout s"
  fi
  echo
}

# run_echo_case PROGRAM TRANSPORT CLIENTS SINK_NAME: the three message sizes (8, 32 and 200
# bytes), in fresh namespaces.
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
  local limit=$((case_base_limit + clients / clients_per_second))
  local results status=0
  # echo_case.sh makes its network namespace; this PID namespace ends what it leaves running.
  results=$(timeout --kill-after=2 $limit \
      unshare --pid --fork --kill-child --map-root-user \
      bench/echo_case.sh "$build_dir/bin" "$program" "$transport" "$clients" "$sink" \
      $seconds_per_server 2>"$output_dir/errors") || status=$?
  rm -f "$output_dir/$program".out*
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail_row "$(print_echo_note "failed: cut off after $limit s")"
    return
  elif [ "$status" -ne 0 ]; then
    fail_row "$(print_echo_note "failed: $(tail -n1 "$output_dir/errors")")"
    return
  fi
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

print_write_probe

print_frame_header
[ -n "${DISPLAY:-}" ] || start_x_server
for program in "${frame_programs[@]}"; do
  run_frame_budget "$program"
done
if [ "$failed_rows" -gt 0 ]; then
  echo "bench/run.sh: $failed_rows rows failed" >&2
  exit 1
fi

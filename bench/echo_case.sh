#!/bin/sh
# Runs inside a network namespace of its own (see run.sh): starts one of our echo servers on
# port 8000 with its standard output sent to SINK, and socat as the reference echo server
# on port 9000, then measures both with echo_load for 1-byte and 32-byte messages.
#   echo_case.sh BIN_DIR PROGRAM tcp|udp CLIENTS SINK SECONDS
# Prints one line per message size: "BYTES p50 p99 rate p50 p99 rate", ours then socat's.
set -eu
bin_dir=$1 program=$2 transport=$3 clients=$4 sink=$5 seconds=$6
reference_port=9000

ip link set lo up

# Waits until something listens on (TCP) or is bound to (UDP) the port.
wait_for_port() {
  for _ in $(seq 100); do
    [ -n "$(ss -Hln --"$transport" "sport = :$1")" ] && return 0
    sleep 0.05
  done
  echo "nothing on $transport port $1" >&2
  exit 1
}

"$bin_dir/$program" </dev/null >"$sink" &
if [ "$transport" = tcp ]; then
  socat TCP-LISTEN:$reference_port,fork,reuseaddr PIPE &
else
  # A child for each new sender, which then answers only that sender.
  socat UDP-LISTEN:$reference_port,fork,reuseaddr PIPE &
fi
wait_for_port 8000
wait_for_port $reference_port

for bytes in 1 32; do
  result=$("$bin_dir/echo_load" "$transport" "$clients" "$bytes" "$seconds" 8000 $reference_port)
  echo "$bytes" $(echo "$result" | cut -d' ' -f2-)
done

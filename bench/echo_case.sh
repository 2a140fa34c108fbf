#!/bin/sh
# Runs inside a network namespace of its own, which it makes: starts one of our echo servers on
# port 8000 with its standard output sent to SINK, and two reference echo servers: socat on
# port 9000, and on port 9001 xinetd's built-in echo (TCP) or udp_echo_floor (UDP), whose
# output goes to a sink of the same kind. Then measures all three with echo_load for
# messages of 8, 32 and 200 bytes.
#   echo_case.sh BIN_DIR PROGRAM tcp|udp CLIENTS SINK SECONDS
# Prints one line per message size: BYTES, then echo_load's figures for ours, socat and
# the other reference, in that order.
set -eu
bin_dir=$1 program=$2 transport=$3 clients=$4 sink=$5 seconds=$6
socat_port=9000
reference_port=9001  # as in xinetd_echo.conf
reference_sink=/dev/null
[ "$sink" = /dev/null ] || reference_sink=$sink.reference

# Loopback is set up only in a namespace made for this run, named in OWN_NETWORK_NAMESPACE
# as /proc/self/ns/net reads there; anywhere else the script makes one and starts again in it.
if [ "${OWN_NETWORK_NAMESPACE:-}" != "$(readlink /proc/self/ns/net)" ]; then
  # shellcheck disable=SC2016 # $0 and $@ are the inner shell's: this script and its arguments
  exec unshare --net --map-root-user sh -c 'OWN_NETWORK_NAMESPACE=$(readlink /proc/self/ns/net) &&
    export OWN_NETWORK_NAMESPACE && exec "$0" "$@"' "$0" "$@"
fi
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
  socat TCP-LISTEN:$socat_port,fork,reuseaddr PIPE &
  # -filelog: xinetd's own notices would otherwise go to the system log.
  xinetd -dontfork -f "$(dirname "$0")/xinetd_echo.conf" -filelog /dev/null &
else
  # A child for each new sender, which then answers only that sender; like ours it reads
  # the first 64 bytes of a datagram.
  socat -b64 UDP-LISTEN:$socat_port,fork,reuseaddr PIPE &
  "$bin_dir/udp_echo_floor" $reference_port </dev/null >"$reference_sink" &
fi
wait_for_port 8000
wait_for_port $socat_port
wait_for_port $reference_port

for bytes in 8 32 200; do
  result=$("$bin_dir/echo_load" "$transport" "$clients" "$bytes" "$seconds" 8000 \
    $socat_port $reference_port)
  echo "$bytes $(echo "$result" | cut -d' ' -f2- | paste -sd' ')"
done

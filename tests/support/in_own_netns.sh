#!/bin/sh
# Runs a test in a network namespace of its own, with only loopback up, so that tests
# that start servers on port 8000 can run side by side. Where user namespaces are not
# available the test runs as it is (CTest then serialises those tests).
if unshare --net --map-root-user true 2>/dev/null; then
  # shellcheck disable=SC2016 # $0 and $@ are the inner shell's: the test and its arguments
  exec unshare --net --map-root-user sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
fi
exec "$@"

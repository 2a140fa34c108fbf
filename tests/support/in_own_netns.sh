#!/bin/sh
# Runs a test in a network namespace of its own, with only loopback up, so that tests
# that start servers on port 8000 can run side by side. There OWN_NETWORK_NAMESPACE names
# that namespace as /proc/self/ns/net reads in it: the one place where a test may change
# network settings, links and addresses. Where user namespaces are not available the test
# runs as it is, without that name (CTest then serialises those tests).
if unshare --net --map-root-user true 2>/dev/null; then
  # shellcheck disable=SC2016 # $0 and $@ are the inner shell's: the test and its arguments
  exec unshare --net --map-root-user sh -c 'ip link set lo up &&
    OWN_NETWORK_NAMESPACE=$(readlink /proc/self/ns/net) &&
    export OWN_NETWORK_NAMESPACE && exec "$0" "$@"' "$@"
fi
unset OWN_NETWORK_NAMESPACE
exec "$@"

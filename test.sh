#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite on the plain build
# and on the AddressSanitizer build, and the scene servers' tests on the
# ThreadSanitizer build. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/prepare.sh

install_missing_packages
start_x_server
trap stop_x_server EXIT

failed=0
selection=  # ctest's options that choose the tests of a suite; all when empty
run_suite() {
  local dir=$1
  shift
  echo "== $dir"
  build_into "$dir" "$@"
  # shellcheck disable=SC2086
  ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure $selection || failed=1
}

run_suite build
run_suite build-asan -DSANITIZE_ADDRESS=ON
selection="-L scene" run_suite build-tsan -DSANITIZE_THREAD=ON
exit $failed

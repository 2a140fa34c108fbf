#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite on the plain build
# and on the sanitizer builds. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/prepare.sh

install_missing_packages
start_x_server
trap stop_x_server EXIT

failed=0
run_suite() {
  local dir=$1
  shift
  echo "== $dir"
  build_into "$dir" "$@"
  ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure || failed=1
}

run_suite build
run_suite build-asan -DSANITIZE_ADDRESS=ON
exit $failed

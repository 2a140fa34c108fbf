#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite on the plain build
# and on the AddressSanitizer build, and the scene servers' tests on the
# ThreadSanitizer build. Exits non-zero when anything fails, and when a test was skipped:
# here it has the X server and the network namespaces that it needs, so a skip is a test
# that did not run.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/prepare.sh

install_missing_packages
start_x_server
trap stop_x_server EXIT

failed=0
skipped=()  # "BUILD: TEST" for each test that a suite skipped
selection=  # ctest's options that choose the tests of a suite; all when empty
run_suite() {
  local dir=$1 test
  shift
  echo "== $dir"
  build_into "$dir" "$@"
  # shellcheck disable=SC2086
  ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure $selection | tee "$dir/ctest.log" ||
    failed=1
  while IFS= read -r test; do
    skipped+=("$dir: $test")
  done < <(skipped_tests "$dir/ctest.log")
}

# skipped_tests LOG: the tests that ctest's closing list of tests that did not run gives as
# skipped, one a line.
skipped_tests() {
  awk '/^The following tests did not run:$/ { listed = 1; next }
       !/^\t/ { listed = 0 }
       listed && sub(/ \(Skipped\)$/, "") { sub(/^\t *[0-9]+ - /, ""); print }' "$1"
}

run_suite build
run_suite build-asan -DSANITIZE_ADDRESS=ON
selection="-L scene" run_suite build-tsan -DSANITIZE_THREAD=ON
if [ ${#skipped[@]} -gt 0 ]; then
  echo "Skipped, so not run:" >&2
  printf '  %s\n' "${skipped[@]}" >&2
  failed=1
fi
exit $failed

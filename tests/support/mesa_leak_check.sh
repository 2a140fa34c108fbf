#!/bin/sh
# Runs a test whose processes hold an OpenGL context, with the leak check on:
# mesa_leak_check.sh DRIVER TEST [ARGUMENTS...]. When the display closes at exit, Mesa
# unloads its driver before the leak check runs; the buffers that the driver keeps till
# then would come from no known library, and could not be told from leaks of our own.
# Preloaded, the driver stays loaded, and its leaks are suppressed by its name.
driver=$1
shift
export LD_PRELOAD="$driver${LD_PRELOAD:+ $LD_PRELOAD}"
suppressions="$(dirname "$0")/mesa_leaks.supp"
export LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The driver then comes before the sanitizer runtime in the list of libraries.
export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
exec "$@"

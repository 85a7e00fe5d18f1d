#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test but the long soak runs; under
# a virtual display when none is set. Arguments go to ctest instead of the
# soak exclusion ("./test.sh -L soak" runs only those). The exit code is the
# tests'.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=$PWD/build/asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVRN2_SANITIZE=ON -DVRN2_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

ctest_args=(--test-dir "$build" --output-on-failure -j"$(nproc)")
if [ $# -gt 0 ]; then
  ctest_args+=("$@")
else
  ctest_args+=(-LE soak)
fi
if [ -z "${DISPLAY:-}" ]; then
  # An X server resets whenever its last client leaves, and drops the
  # connections that arrive meanwhile: with tests opening and closing windows
  # one after the other, some would fail to start. -noreset keeps it up.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest "${ctest_args[@]}"
fi
exec ctest "${ctest_args[@]}"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each one for
# VRN2_FUZZ_SECONDS (default 60; a sixth of it for fixed-size messages). The
# exit code is green when no target found anything; findings are written to
# build/fuzz/fuzz-artifacts/, the corpora grow in build/fuzz/fuzz-corpus/.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh --fuzz

build=$PWD/build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVRN2_FUZZ=ON -DVRN2_TESTS=OFF \
  -DVRN2_FUZZ_SECONDS="${VRN2_FUZZ_SECONDS:-60}" >/dev/null
cmake --build "$build" -j"$(nproc)"

exec ctest --test-dir "$build" -L fuzz --output-on-failure -j"$(nproc)"

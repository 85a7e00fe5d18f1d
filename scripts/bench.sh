#!/usr/bin/env bash
# Builds every benchmark in build/bench (Release, with the tests' session
# harness), builds the data set once into a temporary folder, and runs each
# benchmark on one core so the figures don't depend on what else runs. The
# server churn benchmark is the exception: it measures a dedicated server in a
# process of its own beside its load generator, and the two on one core would
# take each other's time.
# Arguments go to every benchmark ("--benchmark_filter=server"). With --each
# first, every case runs in a process of its own, so that none inherits the
# heap, caches or GL state the cases before it left.
set -euo pipefail
cd "$(dirname "$0")/.."

each=0
if [ "${1:-}" = "--each" ]; then
  each=1
  shift
fi

./scripts/install-deps.sh

build=$PWD/build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVRN2_BENCH=ON -DVRN2_TESTS=ON >/dev/null
targets=(vrn2-mkdata vrn2-churn-server)
for source in bench/*_bench.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" -j4 --target "${targets[@]}"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/tools/vrn2-mkdata" "$data" >/dev/null
export VRN2_BENCH_DATA=$data

# The menu's and the game's frames need a window: a virtual display when
# there is none.
display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

status=0
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench")"
  pin=(taskset -c 0)
  if [ "$(basename "$bench")" = server_churn_bench ]; then
    pin=()
  fi
  if [ $each = 0 ]; then
    "${pin[@]}" "${display[@]}" "$bench" "$@" || status=1
    continue
  fi
  cases=$("$bench" "$@" --benchmark_list_tests) || { status=1; continue; }
  for name in $cases; do
    "${pin[@]}" "${display[@]}" "$bench" "$@" "--benchmark_filter=^${name}\$" || status=1
  done
done
exit $status

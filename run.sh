#!/usr/bin/env bash
# Installs what is missing, builds the game, builds its data set and starts it
# from run/ with the arguments given. ./run.sh -q starts a dedicated server.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

./scripts/install-deps.sh

build=$root/build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVRN2_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p run
# The data builder writes only the files it owns; it runs when the data set is
# missing or older than the builder.
if [ -x "$build/tools/vrn2-mkdata" ]; then
  if [ ! -f run/.data-stamp ] || [ "$build/tools/vrn2-mkdata" -nt run/.data-stamp ]; then
    "$build/tools/vrn2-mkdata" run
    touch run/.data-stamp
  fi
fi

cd run
exec "$build/vrn2" "$@"

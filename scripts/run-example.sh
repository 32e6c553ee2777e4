#!/usr/bin/env bash
# Builds the example host app and runs it against the local partner back end it starts itself:
# each line "back end: ..." is a request the back end received. Arguments go to the example, e.g.
# a deep link to open the app with: scripts/run-example.sh 'https://shop.example/item/42'
set -euo pipefail
cd "$(dirname "$0")/.."
"scripts/install-deps.sh"
build="build/example"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "${CORVANE_JOBS:-$(nproc)}" --target corvane_example >/dev/null
# Every run is the first launch of a new installation: the app's data (user defaults, keychain,
# event store) lives in a directory of its own, emptied first, so no earlier run shows in this one.
data_home="$PWD/$build/data-home"
rm -rf "$data_home"
mkdir -p "$data_home"
XDG_DATA_HOME="$data_home" exec "$build/examples/corvane-example" "$@"

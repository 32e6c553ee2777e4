#!/usr/bin/env bash
# Builds the SDK as a shared library, installs it into a temporary prefix and takes it up from
# there as a host would: an outside CMake project through find_package(Corvane). Fails when the
# library exports anything but the public API or lacks its versioned SONAME.
set -euo pipefail
cd "$(dirname "$0")/.."
"scripts/install-deps.sh"

jobs="${CORVANE_JOBS:-$(nproc)}"
build="build/shared"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs"
cmake --install "$build" --prefix "$prefix" >/dev/null

library="$(find "$prefix" -name 'libcorvane.so.*.*.*' -print -quit)"
soname="$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"
version="$(sed -n 's/^project(Corvane VERSION \([0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)"
if [ "$soname" != "libcorvane.so.$version" ]; then
  echo "package check: SONAME is '$soname', expected libcorvane.so.$version" >&2
  exit 1
fi
# Every dynamic symbol the library defines lies in namespace corvane or is a corvane_ C function.
foreign="$(nm -D --defined-only "$library" | awk '{print $3}' |
  grep -Ev '^(_ZN7corvane|_ZNK7corvane|_ZT[VIS]N7corvane|_ZT[hv].*N7corvane|corvane_)' || true)"
if [ -n "$foreign" ]; then
  echo "package check: the shared library exports more than its public API:" >&2
  echo "$foreign" >&2
  exit 1
fi
internal="$(nm -D --defined-only -C "$library" |
  grep -E '^[0-9a-f]+ [A-Za-z] ([a-z ]+ for )?corvane::(core|platform|fingerprint|deeplink|ads|base)::' ||
  true)"
if [ -n "$internal" ]; then
  echo "package check: the shared library exports internal symbols:" >&2
  echo "$internal" >&2
  exit 1
fi

cmake -S tests/package -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH="$prefix/lib" "$work/consumer/corvane_consumer"
echo "package check: passed ($soname, $(nm -D --defined-only "$library" | wc -l) exported symbols)"

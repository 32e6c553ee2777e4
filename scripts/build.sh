#!/usr/bin/env bash
# Installs what is missing and builds the library, its tests and tools into build/<configuration>,
# with every compiler warning fatal.
#   scripts/build.sh            g++, Release, the library shared (the default build)
#   scripts/build.sh release    g++, Release, the library static, no benchmarks
#   scripts/build.sh asan       clang with AddressSanitizer and UndefinedBehaviorSanitizer, with
#                               the fuzz targets
#   scripts/build.sh tsan       clang with ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

config="${1:-default}"
"scripts/install-deps.sh"

# CORVANE_JOBS caps the build parallelism (default: every core).
jobs="${CORVANE_JOBS:-$(nproc)}"
case "$config" in
  default) cmake_args=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON) ;;
  release) cmake_args=(-DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
  asan) cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
                    -DCORVANE_SANITIZE=address -DCORVANE_BUILD_FUZZERS=ON
                    -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
  tsan) cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
                    -DCORVANE_SANITIZE=thread -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

build="build/$config"
cmake -S . -B "$build" -G Ninja -DCORVANE_WERROR=ON "${cmake_args[@]}"
cmake --build "$build" --parallel "$jobs"

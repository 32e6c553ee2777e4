#!/usr/bin/env bash
# Installs what is missing, builds the library and its tests, and runs the test suite.
#   scripts/check.sh            g++, optimised with assertions (the default build)
#   scripts/check.sh release    g++, fully optimised (a user's Release build)
#   scripts/check.sh asan       clang with AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/check.sh tsan       clang with ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

config="${1:-default}"
"scripts/install-deps.sh"

# CORVANE_JOBS caps the build and test parallelism (default: every core).
jobs="${CORVANE_JOBS:-$(nproc)}"
case "$config" in
  default) cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  release) cmake_args=(-DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
  asan) cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
                    -DCORVANE_SANITIZE=address -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
  tsan) cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
                    -DCORVANE_SANITIZE=thread -DCORVANE_BUILD_BENCHMARKS=OFF) ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

build="build/$config"
cmake -S . -B "$build" -G Ninja -DCORVANE_WERROR=ON "${cmake_args[@]}"
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
runner=()
# ThreadSanitizer needs a fixed address-space layout on kernels with high mmap randomisation.
[ "$config" = tsan ] && command -v setarch >/dev/null && runner=(setarch "$(uname -m)" -R)
"${runner[@]}" ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300

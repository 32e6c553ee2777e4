#!/usr/bin/env bash
# Builds the library and its tests in one of scripts/build.sh's configurations and runs the suite.
#   scripts/check.sh            g++, Release, the library shared (the default build)
#   scripts/check.sh release    g++, Release, the library static (a user's default Release build)
#   scripts/check.sh asan       clang with AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/check.sh tsan       clang with ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

config="${1:-default}"
"scripts/build.sh" "$config"

# CORVANE_JOBS caps the test parallelism (default: every core).
jobs="${CORVANE_JOBS:-$(nproc)}"
build="build/$config"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
runner=()
# ThreadSanitizer needs a fixed address-space layout on kernels with high mmap randomisation.
[ "$config" = tsan ] && command -v setarch >/dev/null && runner=(setarch "$(uname -m)" -R)
"${runner[@]}" ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300

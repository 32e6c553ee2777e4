#!/usr/bin/env bash
# Formats every C++ source of the project in place with the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files --cached --others --exclude-standard -- '*.h' '*.cc' '*.c' | xargs -r clang-format -i

#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ in the sanitizer build (scripts/build.sh asan: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer), into build/asan/fuzz. Each target first runs
# once on two large generated documents (one nested far past the JSON depth bound, one with 5,000
# non-ASCII keys), then fuzzes for a fixed time from its seeds (fuzz/seeds/<target>/) with inputs
# of up to 8 KB.
#   scripts/fuzz.sh                      every target, 20 s each
#   scripts/fuzz.sh json_fuzzer 600      one target, for 600 s
#   scripts/fuzz.sh "" 15                 every target, 15 s each
# CORVANE_FUZZ_SEED fixes libFuzzer's random seed (CI does, so a run can be repeated); unset, each
# run takes a fresh one.
# A crashing input is kept in build/asan/fuzz/artifacts/; the corpus grows in build/asan/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

only="${1:-}"
seconds="${2:-20}"
seed="${CORVANE_FUZZ_SEED:-0}"  # 0: libFuzzer picks one
"scripts/build.sh" asan
build="build/asan/fuzz"

repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }
generated="$build/generated"
mkdir -p "$generated" "$build/artifacts"
printf '{"responseCode":200,"responseText":"OK","x":%s1%s}' "$(repeat '[' 20000)" \
       "$(repeat ']' 20000)" > "$generated/nested_deeply"
{
  printf '{"responseCode":200,"responseText":"OK"'
  for i in $(seq 5000); do printf ',"\xc3\xa9t\xc3\xa9-%d":%d' "$i" "$i"; done
  printf ',"e\xcc\x81te\xcc\x81-1":0'  # the first key again, decomposed
  printf '}'
} > "$generated/many_keys"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for seeds in fuzz/seeds/*_fuzzer; do
  target="$(basename "$seeds")"
  [ -n "$only" ] && [ "$only" != "$target" ] && continue
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/
  log="$build/logs/$target.log"
  mkdir -p "$build/logs"
  echo "== $target: ${seconds} s"
  # Standard output is closed: some decoders print a line for every text that is not JSON.
  if ! { "$build/$target" -rss_limit_mb=2048 -close_fd_mask=1 "$generated"/* &&
         "$build/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -close_fd_mask=1 \
           -seed="$seed" -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$target-" \
           -print_final_stats=1 "$corpus"; } > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target failed; its log is $log" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
done

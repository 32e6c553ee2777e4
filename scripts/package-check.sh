#!/usr/bin/env bash
# Installs the default build (scripts/build.sh: the library shared, the configuration its tests
# pass in) into a temporary prefix and takes it up from there as a host would: the example hosts,
# built as a project of their own, the C++ host through find_package(Corvane) and the C host
# through pkg-config. The C host then runs against the local partner back end, which must receive
# what it sent. Fails when the library exports anything but the public API or lacks its versioned
# SONAME.
set -euo pipefail
cd "$(dirname "$0")/.."
"scripts/build.sh"

jobs="${CORVANE_JOBS:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install build/default --prefix "$prefix" >/dev/null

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
  grep -E '^[0-9a-f]+ [A-Za-z] ([a-z ]+ for )?corvane::(core|platform|fingerprint|deeplink|ads|sdk|base)::' ||
  true)"
if [ -n "$internal" ]; then
  echo "package check: the shared library exports internal symbols:" >&2
  echo "$internal" >&2
  exit 1
fi

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export LD_LIBRARY_PATH="$prefix/lib"
cmake -S examples -B "$work/examples" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCORVANE_WERROR=ON >/dev/null
cmake --build "$work/examples" --parallel "$jobs" >/dev/null

log="$work/back-end.log"
"$work/examples/tools/corvane-back-end" >"$log" &
back_end=$!
trap 'kill "$back_end" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q '^back end: app secret' "$log" && break; sleep 0.1; done
partner_code="$(sed -n 's/^back end: partner code //p' "$log")"
app_secret="$(sed -n 's/^back end: app secret //p' "$log")"
"$work/examples/corvane-c-example" "$partner_code" "$app_secret"
sleep 1
for expected in 'POST /public/partner/auth' 'c_host_started {"language":"C"}' \
  'c_host_realtime (realtime)' 'qvt_mmp_screen_view {"screen_name":"C Home"}' \
  'qvt_mmp_revenue {"orderId":"c-order-7","amount":12.5,"currency":"USD"}' \
  'c_host_user_profile {"userId":"c-user-1","name":"Grace"'; do
  if ! grep -qF "$expected" "$log"; then
    echo "package check: the back end did not receive: $expected" >&2
    cat "$log" >&2
    exit 1
  fi
done
echo "package check: passed ($soname, $(nm -D --defined-only "$library" | wc -l) exported symbols)"

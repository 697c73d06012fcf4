#!/usr/bin/env bash
# The Windows edition's headless speed under Wine against the native build:
# memberapp runs 1 and 201 member applications from a key script (headless,
# virtual clock), five times each, in turns; the time of one application is
# the median of the five differences over 200, so that neither start-up
# (Wine's is a tenth of a second or more) nor the end counts.  Prints one
# line a figure, "NAME VALUE", for scripts/bench and scripts/windows --bench:
#   native_ms_per_app, wine_ms_per_app, ratio (of the two wall times),
#   native_cpu_ms_per_app, wine_cpu_ms_per_app (the process's own user and
#   system time; wineserver's is not in it),
#   native_start_ms, wine_start_ms (the run of one application, whole)
#   bench/windows/wine_bench.sh NATIVE-BIN-DIR WINDOWS-DIR
# NATIVE-BIN-DIR holds memberapp and app_scripts (a release build),
# WINDOWS-DIR the Windows edition's folder (the zip's); Wine runs in the
# prefix scripts/windows makes, unless WINEPREFIX names another.
set -euo pipefail
native_bin=$(cd "$1" && pwd) windows=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix} WINEARCH=win64
export WINEDLLOVERRIDES=winemenubuilder.exe=d WINEDEBUG=-all
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
many=201
"$native_bin/app_scripts" member 1 >"$work/1.keys"
"$native_bin/app_scripts" member "$many" >"$work/$many.keys"
# One run: "WALL_MS CPU_MS".
run_once() {  # N COMMAND...
  local n=$1 d started files
  shift
  d=$(mktemp -d -p "$work")
  started=${EPOCHREALTIME/./}
  (cd "$d" && /usr/bin/time -f '%U %S' -o "$d/time" "$@" --video=none --audio=none \
    --clock=virtual --keys="$work/$n.keys" >/dev/null 2>&1) || true
  local wall_us=$((${EPOCHREALTIME/./} - started))
  files=$(find "$d" -name '*!QOR.app' | wc -l)
  [ "$files" -ge "$n" ] || { echo "wine_bench: $* wrote $files of $n files" >&2; return 1; }
  awk -v w="$wall_us" 'END { printf "%.1f %.1f\n", w / 1000, ($1 + $2) * 1000 }' "$d/time"
  rm -rf "$d"
}
median() { sort -n | awk '{ v[n++] = $0 } END { print v[int(n / 2)] }'; }
# NAME COMMAND...: per-application wall and CPU ms, and the one-application run's wall ms.
measure() {
  local name=$1 one many_run
  shift
  for _ in 1 2 3 4 5; do
    one=$(run_once 1 "$@") many_run=$(run_once "$many" "$@")
    echo "$one $many_run"
  done >"$work/$name"
  awk -v apps=$((many - 1)) '{ print ($3 - $1) / apps }' "$work/$name" | median >"$work/$name.wall"
  awk -v apps=$((many - 1)) '{ print ($4 - $2) / apps }' "$work/$name" | median >"$work/$name.cpu"
  awk '{ print $1 }' "$work/$name" | median >"$work/$name.start"
}
# Wine's server is started here, to stay while the runs come and go (one a
# run starts itself waits seconds at some exits), and a first run loads the
# prefix's DLLs.
/usr/lib/wine/wineserver64 -p10 2>/dev/null || true  # or one is there already
run_once 1 "$wine" "$windows/memberapp.exe" >/dev/null
measure native "$native_bin/memberapp"
measure wine "$wine" "$windows/memberapp.exe"
nw=$(cat "$work/native.wall") ww=$(cat "$work/wine.wall")
printf 'native_ms_per_app %.2f\nwine_ms_per_app %.2f\n' "$nw" "$ww"
awk -v n="$nw" -v w="$ww" 'BEGIN { printf "ratio %.2f\n", w / n }'
printf 'native_cpu_ms_per_app %.2f\nwine_cpu_ms_per_app %.2f\n' "$(cat "$work/native.cpu")" "$(cat "$work/wine.cpu")"
printf 'native_start_ms %.0f\nwine_start_ms %.0f\n' "$(cat "$work/native.start")" "$(cat "$work/wine.start")"

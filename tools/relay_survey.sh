#!/usr/bin/env bash
# Runs every program of tests/smoke/programs.txt once through display relays of 25 ms and 75 ms
# each way (tools/smoke.sh --relay) and prints, per program and delay, whether its window showed
# what the table asks and the program ended on its gesture, and the time from its start to its
# first window.
#   tools/relay_survey.sh [--jobs J] [<build dir>]
# J (2) runs at a time: more at once load the machine, and so lengthen the times measured.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs=2
if [ "${1:-}" = --jobs ]; then
  jobs="${2:?}"
  shift 2
fi
build="${1:-$here/build/release}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

awk '!/^#/ && NF { print $1 }' "$here/tests/smoke/programs.txt" >"$work/programs"
for delay in 25 75; do sed "s/\$/ $delay/" "$work/programs"; done >"$work/runs"

run_one() {
  local program="$1" delay="$2" log="$work/$1.$2"
  SMOKE_OUT="$log.out" bash "$here/tools/smoke.sh" --relay "$delay" "$build" "$program" \
    >"$log.log" 2>&1
  local ms verdict="ok"
  ms="$(grep -oE 'window after [0-9]+ ms' "$log.log" | grep -oE '[0-9]+')"
  [ -n "$ms" ] || verdict="FAILED: $(grep -m 1 '^smoke ' "$log.log" | sed 's/^smoke [^:]*: //')"
  printf '%-20s %5s %9s  %s\n' "$program" "$delay" "${ms:--}" "$verdict" >"$log.result"
}
export -f run_one
export here build work
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ <"$work/runs"

printf '%-20s %5s %9s  %s\n' program ms_delay window_ms result
sort -k1,1 -k2,2n "$work"/*.result
